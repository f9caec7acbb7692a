#pragma once

// GaugeWidget's data, and the hooks through which the library's own tests and benchmarks look at
// how it draws. Internal to the library: not installed, and no part of its API.

#include "gaugectl/core/GaugeImageCache.h"
#include "gaugectl/core/GaugeModel.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/core/ReadoutPainter.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <memory>
#include <optional>

#include <vector>

namespace gaugectl {

class GAUGECORE_EXPORT GaugeWidgetPrivate {
public:
    explicit GaugeWidgetPrivate(GaugeWidget& q)
        : q(q)
        , model([this](const std::vector<NeedleAnimator::Move>& moves, GaugeModel::Changes changes) { moved(moves, changes); })
    {
    }

    static GaugeWidgetPrivate& get(GaugeWidget& widget) { return *widget.d; }
    static const GaugeWidgetPrivate& get(const GaugeWidget& widget) { return *widget.d; }

    // The renderer of the look shown; null while none is.
    const GaugeRenderer* renderer() const { return model.renderer().get(); }
    // How many times the images that do not move have been made current.
    int cacheBuildCount() const { return cache.buildCount(); }
    // The area the needle at index of the look's needles covers at value, in whole logical pixels.
    QRect needleRect(size_t index, double value) const;

    // Emits the signals of changes and redraws what they need.
    void apply(GaugeModel::Changes changes);
    // Sets the value of the needles named instanceName, toward which they move.
    bool moveNeedles(std::string_view instanceName, double value);
    // Repaints what the needles that moved leave and enter, and signals what changed with them.
    void moved(const std::vector<NeedleAnimator::Move>& moves, GaugeModel::Changes changes);
    // Tells assistive technology that a needle entered a warning or critical zone.
    void announceZone();
    // How many times announceZone() ran, whether or not assistive technology listened.
    int announcementCount() const { return announcements; }

    void ensureFocusRing(const QSize& size, double dpr);
    // Blits the readout where it lies within area.
    void paintReadout(QPainter& painter, const QRect& area, double dpr);
    bool showsFocus() const;
    // Where a form editor sets the look as it is typed, has it shown only once the typing has
    // paused, and a look not shown yet tried again at each paint (a form's Qt resources are
    // registered after its properties are set). `look` then gives the name as typed, which is what
    // the form keeps.
    void deferLooks();
    void setLook(const QString& look);
    // Shows the look wanted, where it is not shown.
    void commitLook();

    // What a gauge without a look shows, shared by every such gauge.
    static const std::shared_ptr<const GaugeRenderer>& plainDial();
    // What the cache draws from: the look shown, else the plain dial.
    const GaugeRenderer& drawn() const { return *cache.renderer(); }

    GaugeWidget& q;
    GaugeModel model;
    GaugeImageCache cache;
    ReadoutImage readout;     // the look's readout, where it has one
    QImage focusRing;         // the focus ring over a transparent gauge, while the gauge has the focus
    QSize focusRingSize;
    QRgb focusRingColour = 0;
    bool keyboardFocus = false;   // the focus last came from the keyboard
    int announcements = 0;
    std::unique_ptr<QTimer> lookPause;   // while looks are deferred: runs from the last change
    std::optional<QString> wantedLook;   // while looks are deferred: the look set last
};

} // namespace gaugectl
