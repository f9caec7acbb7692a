#pragma once

// Where the needles of one view stand while they move toward the values set: each needle led by
// its motion (at once, damped, eased), and the needles that follow another holding its extreme.
// Internal to the library (exported for gaugequick and tests).
//
// Each view has one animator, a QAbstractAnimation that runs only while a needle moves or a held
// extreme has still to fall. Qt drives every running animation of a thread from one clock, which
// stops when none runs: a view at rest costs no timer and no wake-up. Under a Qt Quick window that
// clock is the scene graph's animation driver, which advances once a frame.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/LookExtras.h"

#include <QAbstractAnimation>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace gaugectl {

struct GaugeLook;

class GAUGECORE_EXPORT NeedleAnimator : public QAbstractAnimation {
public:
    // A needle that came to stand elsewhere.
    struct Move {
        size_t index;   // into the look's needles
        double from;
        double to;
    };
    // Called with the needles that moved, each time some did.
    using Moved = std::function<void(const std::vector<Move>&)>;

    // How long a needle takes where a view asks for a motion and neither it nor the look says how long.
    static constexpr double kDefaultDampedMs = 80;
    static constexpr double kDefaultEasedMs = 300;

    explicit NeedleAnimator(Moved moved);

    // The needles of look, standing at once at values (by the needles' index), which are also
    // their targets and the extremes their followers hold; no look drops them all.
    void reset(const GaugeLook* look, const std::vector<double>& values);
    // Leads needle index toward value by its motion. A needle that follows another keeps to what
    // it holds.
    void setTarget(size_t index, double value);
    // Where needle index stands now.
    double displayed(size_t index) const;
    // Whether needle index is on its way to its target or a held extreme is still to fall: where
    // it stands changes from frame to frame.
    bool isMoving(size_t index) const;
    // In place of every needle's own motion, kind (none: the look's) taking timeMs (0: the look's
    // time, else the kind's default).
    void setOverride(std::optional<NeedleMotion::Kind> kind, double timeMs);
    // Every held extreme goes back to where its needle stands.
    void resetPeaks();

    // It runs until it stops itself.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override;

private:
    struct Needle {
        NeedleMotion lookMotion;       // as the look says
        NeedleMotion motion;           // as it moves: the look's, or the view's in its place
        std::optional<NeedleFollow> follows;
        size_t source = 0;             // the needle followed
        double target = 0;
        double shown = 0;
        double velocity = 0;           // scale units a second
        bool moving = false;
        double moveStart = 0;          // seconds on the animator's clock
        double moveFrom = 0;
        double moveVelocity = 0;
        double held = 0;               // the extreme held, and since when
        double heldSince = 0;
    };

    NeedleMotion effectiveMotion(const NeedleMotion& look) const;
    // Where a moving needle stands at now; true once it arrived.
    bool step(Needle& needle, double now) const;
    void hold(Needle& needle, double now) const;
    bool holdPending(const Needle& needle) const;
    // Moves the followers of the needles that moved, reports every move, runs or stops the clock.
    void settle(std::vector<Move>& moves);
    void run();

    Moved m_moved;
    std::vector<Needle> m_needles;
    std::optional<NeedleMotion::Kind> m_overrideKind;
    double m_overrideMs = 0;
    double m_arrived = 0;    // how near a needle comes before it stands at its target
    double m_now = 0;        // seconds, advanced only while running
    int m_lastTick = 0;
    bool m_starting = false;
};

} // namespace gaugectl
