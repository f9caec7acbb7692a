#include "gaugectl/core/NeedleAnimator.h"

#include "gaugectl/core/GaugeLook.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace gaugectl {

namespace {

// A needle stands at its target once it is nearer than this share of the scale and slow enough
// to stay there: far less than a device pixel on any dial.
constexpr double kArrivedShare = 1e-4;

// The damping ratio of a second-order pointer whose move from rest overshoots by overshoot.
double dampingFor(double overshoot)
{
    if (!(overshoot > 0))
        return 1;
    const double l = std::log(overshoot);
    return -l / std::sqrt(std::numbers::pi * std::numbers::pi + l * l);
}

} // namespace

NeedleAnimator::NeedleAnimator(Moved moved)
    : m_moved(std::move(moved))
{
}

void NeedleAnimator::reset(const GaugeLook* look, const std::vector<double>& values)
{
    stop();
    m_needles.clear();
    if (!look)
        return;
    const double span = std::abs(look->layer.maximum - look->layer.minimum);
    m_arrived = std::isfinite(span) && span > 0 ? span * kArrivedShare : kArrivedShare;
    m_needles.resize(look->needles.size());
    for (size_t i = 0; i < m_needles.size(); ++i) {
        const PointerLook& p = look->needles[i];
        Needle& n = m_needles[i];
        n.lookMotion = p.motion;
        n.motion = effectiveMotion(p.motion);
        n.target = n.shown = i < values.size() ? values[i] : 0.0;
        if (p.follows) {
            const auto source = std::find_if(look->needles.begin(), look->needles.end(),
                                             [&](const PointerLook& s) { return s.instanceName == p.follows->needle; });
            if (source != look->needles.end() && !source->follows) {
                n.follows = p.follows;
                n.source = static_cast<size_t>(source - look->needles.begin());
            }
        }
    }
    for (Needle& n : m_needles) {
        if (n.follows)
            n.shown = n.held = m_needles[n.source].shown;
    }
}

NeedleMotion NeedleAnimator::effectiveMotion(const NeedleMotion& look) const
{
    if (!m_overrideKind)
        return look;
    NeedleMotion motion;
    motion.kind = *m_overrideKind;
    if (look.kind == motion.kind)
        motion = look;
    if (m_overrideMs > 0)
        motion.timeMs = m_overrideMs;
    else if (!(motion.timeMs > 0))
        motion.timeMs = motion.kind == NeedleMotion::Kind::Eased ? kDefaultEasedMs : kDefaultDampedMs;
    return motion;
}

void NeedleAnimator::setOverride(std::optional<NeedleMotion::Kind> kind, double timeMs)
{
    m_overrideKind = kind;
    m_overrideMs = timeMs;
    // A needle under way goes on from where it stands, as it now moves. By index: what the view
    // does on a move it is told of may show another look.
    for (size_t i = 0; i < m_needles.size(); ++i) {
        m_needles[i].motion = effectiveMotion(m_needles[i].lookMotion);
        if (m_needles[i].moving)
            setTarget(i, m_needles[i].target);
    }
}

double NeedleAnimator::displayed(size_t index) const
{
    return index < m_needles.size() ? m_needles[index].shown : 0.0;
}

bool NeedleAnimator::isMoving(size_t index) const
{
    return index < m_needles.size() && (m_needles[index].moving || holdPending(m_needles[index]));
}

void NeedleAnimator::setTarget(size_t index, double value)
{
    if (index >= m_needles.size())
        return;
    Needle& n = m_needles[index];
    n.target = value;
    if (n.follows)
        return;
    std::vector<Move> moves;
    if (n.motion.isImmediate()) {
        if (n.shown != value)
            moves.push_back({index, n.shown, value});
        n.shown = value;
        n.velocity = 0;
        n.moving = false;
    } else {
        // The move starts where the needle stands, as fast as it goes there.
        n.moving = true;
        n.moveStart = m_now;
        n.moveFrom = n.shown;
        n.moveVelocity = n.motion.kind == NeedleMotion::Kind::Damped ? n.velocity : 0.0;
    }
    settle(moves);
}

void NeedleAnimator::resetPeaks()
{
    std::vector<Move> moves;
    for (size_t i = 0; i < m_needles.size(); ++i) {
        Needle& n = m_needles[i];
        if (!n.follows)
            continue;
        const double at = m_needles[n.source].shown;
        if (n.shown != at)
            moves.push_back({i, n.shown, at});
        n.shown = n.held = at;
        n.heldSince = m_now;
    }
    settle(moves);
}

bool NeedleAnimator::step(Needle& n, double now) const
{
    const double t = std::max(0.0, now - n.moveStart);
    const double duration = n.motion.timeMs / 1000;
    if (n.motion.kind == NeedleMotion::Kind::Eased) {
        if (t >= duration)
            return true;
        const QEasingCurve curve(n.motion.easing);
        n.shown = n.moveFrom + (n.target - n.moveFrom) * curve.valueForProgress(t / duration);
        return false;
    }
    // A second-order pointer with natural frequency 1 / time constant, from where the move began:
    // critically damped, or underdamped so that a move from rest overshoots as asked.
    const double w = 1 / duration;
    const double zeta = dampingFor(n.motion.overshoot);
    const double e0 = n.moveFrom - n.target;
    const double v0 = n.moveVelocity;
    const double decay = std::exp(-zeta * w * t);
    double e = 0;
    double v = 0;
    if (zeta >= 1) {
        e = (e0 + (v0 + w * e0) * t) * decay;
        v = (v0 - w * (v0 + w * e0) * t) * decay;
    } else {
        const double wd = w * std::sqrt(1 - zeta * zeta);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        e = (e0 * c + (v0 + zeta * w * e0) / wd * s) * decay;
        v = (v0 * c - (w * w * e0 + zeta * w * v0) / wd * s) * decay;
    }
    n.shown = n.target + e;
    n.velocity = v;
    return std::abs(e) <= m_arrived && std::abs(v) * duration <= m_arrived;
}

void NeedleAnimator::hold(Needle& n, double now) const
{
    // Held in the direction of a peak: a low is a peak of the values turned over.
    const double sign = n.follows->hold == NeedleFollow::Hold::Peak ? 1.0 : -1.0;
    const double at = m_needles[n.source].shown;
    const double fallFrom = n.heldSince + n.follows->holdMs / 1000;
    double held = n.held;
    if (n.follows->fallPerSecond > 0 && now > fallFrom)
        held -= sign * n.follows->fallPerSecond * (now - fallFrom);
    if (sign * (at - held) >= 0) {
        n.held = held = at;
        n.heldSince = now;
    }
    n.shown = held;
}

bool NeedleAnimator::holdPending(const Needle& n) const
{
    return n.follows && n.follows->fallPerSecond > 0 && n.shown != m_needles[n.source].shown;
}

void NeedleAnimator::settle(std::vector<Move>& moves)
{
    bool running = false;
    for (size_t i = 0; i < m_needles.size(); ++i) {
        Needle& n = m_needles[i];
        if (n.follows) {
            const double before = n.shown;
            hold(n, m_now);
            if (n.shown != before)
                moves.push_back({i, before, n.shown});
            running = running || holdPending(n);
        }
        running = running || n.moving;
    }
    if (!moves.empty() && m_moved)
        m_moved(moves);
    if (running)
        run();
    else
        stop();
}

void NeedleAnimator::run()
{
    if (state() == Running)
        return;
    // Starting sets the animation's time, which is no tick of the clock.
    m_starting = true;
    start();
    m_starting = false;
    m_lastTick = currentTime();
}

void NeedleAnimator::updateCurrentTime(int currentTime)
{
    if (m_starting)
        return;
    if (currentTime > m_lastTick)
        m_now += (currentTime - m_lastTick) / 1000.0;
    m_lastTick = currentTime;
    std::vector<Move> moves;
    for (size_t i = 0; i < m_needles.size(); ++i) {
        Needle& n = m_needles[i];
        if (!n.moving)
            continue;
        const double before = n.shown;
        if (step(n, m_now)) {
            n.shown = n.target;
            n.velocity = 0;
            n.moving = false;
        }
        if (n.shown != before)
            moves.push_back({i, before, n.shown});
    }
    settle(moves);
}

} // namespace gaugectl
