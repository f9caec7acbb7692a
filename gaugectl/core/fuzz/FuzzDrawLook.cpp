// libFuzzer target: a look read from arbitrary bytes and drawn. Built twice: with
// FUZZ_LOOK_JSON the bytes are JSON text for lookFromJson (drawn with its scale mapping and label
// texts), otherwise a binary stream for
// readGaugeState. Whatever a reader accepts is drawn at a small size at device pixel ratios 1 and 2,
// with the needle's own images as the image cache draws them, so that a look that draws without
// end or without bound in memory shows as a timeout or an RSS overrun. A look read from JSON must
// also write back to the same JSON.

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <span>

namespace {

constexpr double kSide = 64.0;   // logical pixels

void draw(const gaugectl::format::GaugeState& state, const gaugectl::LookExtras& extras = {})
{
    const gaugectl::GaugeRenderer renderer(state, extras);
    const QSizeF size(kSide, kSide);
    const auto geometry = renderer.geometry(size);
    const double middle = (geometry.minimum() + geometry.maximum()) / 2;
    for (const double dpr : { 1.0, 2.0 }) {
        QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer.paint(painter, size, middle);
        }
        // Each needle's images, as the cache draws them: their size follows from the look.
        for (size_t i = 0; i < renderer.needleCount(); ++i) {
            const QRect frame = renderer.needleFrame(size, i).toAlignedRect();
            QImage needle((QSizeF(frame.size()) * dpr).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            needle.setDevicePixelRatio(dpr);
            needle.fill(Qt::transparent);
            QPainter painter(&needle);
            painter.translate(-QPointF(frame.topLeft()));
            renderer.paintNeedleFrame(painter, size, i, gaugectl::GaugeRenderer::NeedlePart::Body);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawing text needs a GUI application; the offscreen platform needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static auto* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef FUZZ_LOOK_JSON
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto look = gaugectl::lookFromJson(json);
    if (!look)
        return 0;
    // What was read writes back to JSON that reads as the same state, bit for bit (NaN included,
    // which no comparison of values would call equal).
    const gaugectl::format::GaugeState& read = look.value().state;
    const auto again = gaugectl::gaugeStateFromJson(gaugectl::gaugeStateToJson(read));
    if (!again || gaugectl::format::writeGaugeState(again.value()) != gaugectl::format::writeGaugeState(read))
        std::abort();
    draw(read, look.value().extras);
    return 0;
#else
    const auto state = gaugectl::format::readGaugeState(std::span<const uint8_t>(data, size));
    if (!state)
        return 0;
    draw(state.value());
    return 0;
#endif
}
