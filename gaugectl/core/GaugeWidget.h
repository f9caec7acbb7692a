#pragma once

/// @file
/// A gauge as a widget: loads a gauge state stream and shows it, with the needle at the value set
/// by the needle's instance name. It draws from a GaugeImageCache at its own size and device pixel
/// ratio; a needle change repaints only the area the needle leaves and enters, by blitting the
/// static layers there, turning the needle's images to the value and blitting the cap over them.
/// With the keyboard focus, where it came from the keyboard (Tab, Backtab, a shortcut), the gauge
/// shows a thin ring in its face's own ink just inside its outer edge, drawn apart from the static
/// layers. Assistive technology sees the gauge through GaugeAccessible.
///
/// prepareCache() has the cache draw its images on a worker thread ahead of the first paint, so
/// that a window of many gauges draws them on all cores while it is still being set up.
///
/// Its properties serve Designer and forms loaded through QUiLoader: `look`, the path of a look file
/// or Qt resource to load (JSON or a stream); `needle`, the instance name of the needle that `value`
/// moves (empty: the first needle); and `value`.

#include "gaugectl/core/GaugeCoreExport.h"
#include "gaugectl/core/GaugeImageCache.h"
#include "gaugectl/core/GaugeRenderer.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gaugectl {

/// A gauge as a widget: a look (a gauge state stream or its JSON form) shown with a needle at a
/// value, drawn from cached images at the widget's size and device pixel ratio.
class GAUGECORE_EXPORT GaugeWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString look READ look WRITE setLook)
    Q_PROPERTY(QString needle READ needle WRITE setNeedle)
    Q_PROPERTY(double value READ needleValue WRITE setValue)

public:
    explicit GaugeWidget(QWidget* parent = nullptr);
    ~GaugeWidget() override;

    /// Parses stream; on refusal returns false with the reason in *error and keeps what was loaded.
    bool load(std::span<const uint8_t> stream, std::string* error = nullptr);
    /// Reads a look from a file or a Qt resource path (":/..."), JSON or a binary stream (see
    /// readLookFile in LookJson.h); on refusal as load() does.
    bool loadFile(const QString& path, std::string* error = nullptr);
    /// Shows a state already read.
    void load(gaugectl::format::GaugeState state);
    bool isLoaded() const { return m_cache.renderer() != nullptr; }

    /// Starts drawing the cached images for the widget's present size and device pixel ratio on
    /// Qt's global thread pool. A paint at another size or ratio, or after a new load, draws its own;
    /// a paint that comes before the pool has finished draws what the pool has not begun.
    void prepareCache();

    /// False when no needle element has that instance name; otherwise the needle shows value,
    /// and assistive technology, where it is listening, is told of the new value.
    bool setNeedleValue(std::string_view instanceName, double value);
    double needleValue() const { return m_value; }

    /// The look property: loads the look (JSON or a stream) in the file or Qt resource at path. A path that cannot be
    /// read, or whose stream is refused, is kept as the property's value while the gauge keeps what it
    /// showed, and a warning gives the reason.
    QString look() const { return m_look; }
    void setLook(const QString& path);
    QString needle() const { return m_needle; }
    void setNeedle(const QString& instanceName);
    /// Moves the needle the needle property names. Before anything is loaded the value is kept, and
    /// the needle shows it once a look is loaded, in whichever order a form sets the properties.
    void setValue(double value);

    /// The root's size, as the stream gives it.
    QSize sizeHint() const override;

    /// Draws the part of the gauge in exposed (logical, widget coordinates) as a paint event does,
    /// with the caches kept for the painter's device pixel ratio.
    void paintGauge(QPainter& painter, const QRect& exposed);
    /// The area the needle at value covers, in whole logical pixels. A needle move repaints the
    /// rectangle that holds its old and its new area.
    QRect needleRect(double value) const;

    const GaugeRenderer* renderer() const { return m_cache.renderer().get(); }
    /// How many times the cached images have been drawn.
    int cacheBuildCount() const { return m_cache.buildCount(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::string valueNeedleName() const;
    QRectF needleBounds(double value) const;
    void ensureFocusRing(const QSize& size, double dpr);
    bool showsFocus() const;

    GaugeImageCache m_cache;
    double m_value = 0.0;
    QImage m_focusRing;       ///< the focus ring over a transparent gauge, while the gauge has the focus
    QSize m_focusRingSize;
    QRgb m_focusRingColour = 0;
    bool m_keyboardFocus = false;   ///< the focus last came from the keyboard
    QString m_look;
    QString m_needle;
};

} // namespace gaugectl
