#pragma once

// GaugeItem's data, and the hooks through which the library's own tests and benchmarks look at how
// it draws. Internal to the library: not installed, and no part of its API.

#include "gaugectl/core/GaugeImageCache.h"
#include "gaugectl/core/GaugeModel.h"
#include "gaugectl/core/ReadoutPainter.h"
#include "gaugectl/quick/GaugeItem.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace gaugectl {

class GAUGEQUICK_EXPORT GaugeItemPrivate {
public:
    explicit GaugeItemPrivate(GaugeItem& q)
        : q(q)
        , model([this](const std::vector<NeedleAnimator::Move>& /*moves*/, GaugeModel::Changes changes) {
            // The scene turns every needle to where it stands at the next frame.
            this->q.update();
            if (model.emitChanges(this->q, changes))
                announceZone();
        })
        , cache(std::make_unique<GaugeImageCache>())
    {
    }

    static GaugeItemPrivate& get(GaugeItem& item) { return *item.d; }
    static const GaugeItemPrivate& get(const GaugeItem& item) { return *item.d; }

    // The renderer of the look shown; null while none is.
    const GaugeRenderer* renderer() const { return model.renderer().get(); }
    // How many times the images behind the textures have been drawn, and how many sets of textures
    // have been made from them; a value change adds to neither.
    int imageDrawCount() const { return cache->buildCount(); }
    int textureUploadCount() const { return textureUploads; }

    // Emits the signals of changes and redraws what they need.
    void apply(GaugeModel::Changes changes);
    // Tells assistive technology that a needle entered a warning or critical zone.
    void announceZone();
    // How many times announceZone() ran, whether or not assistive technology listened.
    int announcementCount() const { return announcements; }
    // Gives the item its Accessible attached object (GaugeItemAccessible::attach()) and returns it.
    QObject* attachAccessible();
    // The name a look is read from: relative paths resolved against the QML file the item is
    // declared in, where it has one.
    QString resolved(const QString& look) const;

    GaugeItem& q;
    GaugeModel model;
    // Read and written in updatePaintNode, while the GUI thread waits.
    std::unique_ptr<GaugeImageCache> cache;
    ReadoutImage readout;   // the look's readout, where it has one; read and written as cache is
    // Resolves the look's palette colours anew when the application's palette changes.
    std::unique_ptr<QObject> paletteWatch;
    int textureUploads = 0;
    int announcements = 0;
    // The item's Accessible attached object, once it has one (see GaugeItemAccessible); a child of
    // the item.
    QPointer<QObject> accessibleAttached;
};

} // namespace gaugectl
