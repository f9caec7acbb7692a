#include "Render.h"

#include "OutputFile.h"

#include "gaugectl/core/GaugeRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

namespace gaugectl::tool {

namespace {

// Beyond this many pixels on a side the root element's size is taken for corrupt, not drawn.
constexpr double kMaxPixels = 16384;

// Drawing needs a GUI application; without a display the offscreen platform serves.
std::unique_ptr<QGuiApplication> ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gauge-stream";
    static char* argv[] = { name, nullptr };
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool logicalSize(const gaugectl::format::GaugeState& state, double scale, QSizeF& size, std::string& error)
{
    const gaugectl::format::Element* root = state.findByKind(gaugectl::format::kKindRoot);
    const auto* payload = root ? std::get_if<gaugectl::format::RootPayload>(&root->payload) : nullptr;
    if (!payload) {
        error = "the stream has no root element";
        return false;
    }
    const double width = payload->width, height = payload->height;
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width * scale > kMaxPixels
        || height * scale > kMaxPixels) {
        error = "the root element's size is not one that can be drawn";
        return false;
    }
    size = QSizeF(width, height);
    return true;
}

// Whether any pixel of image shows anything.
bool showsAnything(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row, row + image.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return true;
    }
    return false;
}

bool hasSuffix(const std::string& path, const char* suffix)
{
    return QString::fromStdString(path).endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

} // namespace

bool renderGauge(const gaugectl::format::GaugeState& state, const gaugectl::LookExtras& extras,
                 const RenderRequest& request, std::string& error)
{
    const bool png = hasSuffix(request.out, ".png");
    if (!png && !hasSuffix(request.out, ".svg")) {
        error = "the output file must end in .png or .svg";
        return false;
    }
    if (!checkOutputFile(request.out, error))
        return false;
    QSizeF size;
    if (!logicalSize(state, png ? request.scale : 1.0, size, error))
        return false;

    const auto app = ensureGuiApplication();
    const auto renderer
        = gaugectl::GaugeRenderer(state, extras)
              .withPalette(request.dark ? gaugectl::PaletteColour::darkPalette() : gaugectl::PaletteColour::lightPalette());
    const QString out = QString::fromStdString(request.out);

    // The picture of a PNG, and for an SVG one at ratio 1 to tell whether the look shows at all.
    const double scale = png ? request.scale : 1.0;
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer->paint(painter, size, request.value);
    }
    // A look can be read and yet draw nothing at all within the control (a dial of no size, or
    // one placed wholly outside it): an empty picture is no success.
    if (!showsAnything(image)) {
        error = "the look draws nothing within the control (its dial rectangle is empty or lies outside it)";
        return false;
    }

    if (png) {
        if (!image.save(out, "PNG")) {
            error = "cannot write " + request.out;
            return false;
        }
        return true;
    }

    QSvgGenerator generator;
    generator.setFileName(out);
    generator.setSize(size.toSize());
    generator.setViewBox(QRectF(QPointF(0, 0), size));
    generator.setTitle(QStringLiteral("Gauge"));
    QPainter painter;
    if (!painter.begin(&generator)) {
        error = "cannot write " + request.out;
        return false;
    }
    renderer->paint(painter, size, request.value);
    painter.end();
    return true;
}

} // namespace gaugectl::tool
