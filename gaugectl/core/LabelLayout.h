#pragma once

// The scale labels of one set at one size: where each label stands, measured as drawn, and
// drawing them there. The renderer says where labels may stand; this unit finds the text size and
// the places. Private to the renderer.

#include "gaugectl/core/GaugeGeometry.h"
#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/GaugeRenderer.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class QPainter;

namespace gaugectl {

class LabelLayout {
public:
    // Where a scale's labels may stand: on the face, inside its rim, and off the scale, the
    // sector from the centre out to scaleRadius that the marks and bands fill, which the marks
    // at the scale's ends widen by endReach, half their width. All in logical pixels.
    struct Room {
        QPainterPath face;   // the face inside its rim; the gauge's outline where it has no face
        double scaleRadius = 0;
        double endReach = 0;
    };

    // Lays out one set of labels at the device pixel ratio they will be drawn at.
    LabelLayout(const LabelsLook& labels, const GaugeGeometry& g, const Room& room, double devicePixelRatio);

    // The labels' font, sized in device pixels, and that size in logical pixels.
    const QFont& font() const { return m_font; }
    double pixelSize() const { return m_pixelSize; }
    const std::vector<LabelPlacement>& labels() const { return m_labels; }

    // Draws the labels where they were laid out. On the raster engine upright labels are laid
    // down as they were measured, on whole device pixels; other devices and turned labels get
    // the text itself.
    void paint(QPainter& painter) const;

private:
    // A text as the raster engine draws it at one pixel size: its coverage, where that image's
    // top left lies from the text's origin, and the device pixels its ink covers by at least
    // kLabelInkCoverage, from the origin.
    struct DrawnText {
        QImage coverage;   // Format_Alpha8
        QPoint offset;
        QRect ink;
        // Each row of the ink, from its top: the first and the last pixel covered by at least
        // kLabelInkCoverage, relative to the ink's left edge; first > last where the row has none.
        std::vector<std::pair<int, int>> rows;
    };
    class TextCache;
    static DrawnText drawnText(const QFont& font, const QString& text);

    void layOut(const LabelsLook& labels, const GaugeGeometry& g, const Room& room);

    double m_dpr;
    QColor m_color;
    double m_turn;
    QFont m_font;
    double m_pixelSize = 0;
    std::vector<LabelPlacement> m_labels;
};

} // namespace gaugectl
