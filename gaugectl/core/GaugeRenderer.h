#pragma once

/// @file
/// Draws a gauge from its state: the static layers (background, scale background, range, marks,
/// labels), the needle and the cap. Every step draws in logical coordinates at the painter's
/// device pixel ratio and stays inside (0, 0, size). What the stored fields mean is set out in
/// GaugeLook.h.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/GaugeGeometry.h"
#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/format/GaugeState.h"

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;
class QPalette;

namespace gaugectl {

/// One scale label as laid out: its text and the box its ink fills, in logical pixels.
struct LabelPlacement {
    QString text;        ///< the label as drawn
    double value = 0;    ///< the scale value it names
    QRectF box;          ///< the box its ink fills, logical
    QPointF inkCentre;   ///< the middle of its ink from the text's origin, in device pixels
    bool roomy = true;   ///< false where the label does not fit between scale and rim at the smallest size
};

/// Draws one gauge state at any size and device pixel ratio: the whole gauge, or its static layers,
/// needle and cap apart so that a view can cache what does not move. Immutable once made, so one
/// renderer can be shared between views and threads.
class GAUGECORE_EXPORT GaugeRenderer {
public:
    /// A renderer of state, which readGaugeState accepted (or an equivalent state made in code).
    explicit GaugeRenderer(gaugectl::format::GaugeState state);
    /// A renderer of state with what a JSON look says beyond it (its scale mapping, its labels' text).
    GaugeRenderer(gaugectl::format::GaugeState state, const LookExtras& extras);

    /// The state drawn.
    const gaugectl::format::GaugeState& state() const { return m_state; }
    /// What the JSON look says beyond the state; empty for a stream's.
    const LookExtras& extras() const { return m_extras; }
    /// Whether some colour of the look follows the desktop's palette (LookExtras::colours). The
    /// state drawn holds those colours under PaletteColour::lightPalette() until withPalette()
    /// resolves them from another.
    bool followsPalette() const;
    /// A renderer of the same look with the colours that follow the palette taken from palette.
    std::shared_ptr<const GaugeRenderer> withPalette(const QPalette& palette) const;
    /// The state's look, resolved once: what every drawing step reads.
    const GaugeLook& look() const { return m_look; }
    /// The dial at size.
    GaugeGeometry geometry(const QSizeF& size) const;

    /// The whole gauge into (0, 0, size), with the needle at value; nothing is cached.
    void paint(QPainter& painter, const QSizeF& size, double value) const;

    /// What does not move: background, scale background, range, marks and labels. It can be drawn
    /// in two steps, onto the same device: the layers beneath the first labels, which need no
    /// fonts, then the rest from those labels up.
    enum class StaticPart {
        All,           ///< every static layer
        BeneathText,   ///< the layers beneath the first labels
        FromText,      ///< the first labels and what lies over them
    };
    /// The static layers, or part of them, into (0, 0, size).
    void paintStatic(QPainter& painter, const QSizeF& size, StaticPart part = StaticPart::All) const;
    /// Whether the static layers hold text, so that StaticPart::FromText draws anything.
    bool hasStaticText() const;
    /// Every needle at value (clamped to the scale), each with its shadow, in the look's order.
    void paintNeedle(QPainter& painter, const QSizeF& size, double value) const;
    /// The needle at index of look().needles at value (clamped to the scale), with its shadow.
    void paintNeedle(QPainter& painter, const QSizeF& size, size_t index, double value) const;
    /// The cap on the pivot, with its shadow; it does not turn.
    void paintCap(QPainter& painter, const QSizeF& size) const;

    /// The two parts of a needle, drawn apart so that the shadow can fall where the light puts it.
    enum class NeedlePart {
        Shadow,   ///< the needle's shadow, at the shadow offset
        Body,     ///< the needle itself
    };
    /// The frame of the needle at index of look().needles: pivot at the origin, pointing straight
    /// down (angle 0), so that it can be drawn once and turned to any value. It holds the needle
    /// and its shadow's blur.
    QRectF needleFrame(const QSizeF& size, size_t index) const;
    /// One part of the needle at index, in its frame.
    void paintNeedleFrame(QPainter& painter, const QSizeF& size, size_t index, NeedlePart part) const;
    /// Where the needle's shadow falls, relative to the needle; the light does not turn with the
    /// needle. None where the needle casts no shadow.
    QPointF needleShadowOffset(const QSizeF& size, size_t index) const;
    /// What a needle of this frame and shadow covers when turned to angle about pivot.
    static QRectF turnedNeedleBounds(const QRectF& frame, const QPointF& shadowOffset, const QPointF& pivot, double angle);

    /// Whether the look has a needle.
    bool hasNeedle() const { return !m_look.needles.empty(); }
    /// How many needles the look has; each can stand at a value of its own.
    size_t needleCount() const { return m_look.needles.size(); }
    /// The needle that has instanceName, as an index into look().needles; none where no needle
    /// element has it. Where two needles share a name, the first.
    std::optional<size_t> needleIndex(std::string_view instanceName) const;
    /// The needle whose value the look's readout shows, as an index into look().needles; none where
    /// the look has no readout.
    std::optional<size_t> readoutNeedle() const { return m_readoutNeedle; }
    /// The ink of the face's print, for marking the gauge: the labels' colour, else the marks'.
    QColor focusColour() const;
    /// The area the needle at index at value covers (shadow and antialiasing included), within
    /// the bounds.
    QRectF needleBounds(const QSizeF& size, size_t index, double value) const;
    /// The area the cap covers, shadow included, within the bounds.
    QRectF capBounds(const QSizeF& size) const;
    /// The gauge's outer edge moved inward by inset logical pixels: its backgrounds' outlines
    /// united, or the bounds where it has no background.
    QPainterPath outline(const QSizeF& size, double inset = 0.0) const;

    /// The scale labels as they are drawn at this size and device pixel ratio.
    std::vector<LabelPlacement> labelPlacements(const QSizeF& size, double devicePixelRatio) const;
    /// The radius in U beyond which no mark reaches.
    double marksOuterRadius() const;
    /// The radius in U beyond which no range band reaches (the scale's background is the face's).
    double bandsOuterRadius() const;
    /// The radius in U within which the face is clear of every rim.
    double faceClearRadius() const;
    /// The values at which a mark set stands at this size.
    std::vector<double> markValues(const MarksLook& marks, const QSizeF& size) const;

private:
    void paintBand(QPainter& painter, const GaugeGeometry& g, const BandLook& band) const;
    void paintMarks(QPainter& painter, const GaugeGeometry& g, const MarksLook& marks) const;
    double hubRadius() const;
    QRectF unclippedNeedleBounds(const GaugeGeometry& g, size_t index, double value) const;

    gaugectl::format::GaugeState m_state;
    LookExtras m_extras;
    GaugeLook m_look;
    std::optional<size_t> m_readoutNeedle;
};

} // namespace gaugectl
