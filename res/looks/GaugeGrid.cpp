// gauge-grid OUT.png [--dpr N] [--value V] [--cached]
// Renders the panel's twenty-four looks as the panel lays them out: six columns by four rows at a
// pitch of 138 x 126 pixels, each gauge 132 x 127, needles at one value.

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/GaugeWidget.h"
#include "res/looks/PanelLooks.h"
#include "gaugectl/format/GaugeStream.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Control ids in the panel's grid, row by row.
constexpr std::array<std::array<int, 6>, 4> kGrid = {{
    {1000, 1001, 1002, 1003, 1004, 1015},
    {1005, 1006, 1007, 1008, 1009, 1016},
    {1010, 1011, 1012, 1013, 1014, 1017},
    {1018, 1019, 1020, 1021, 1022, 1023},
}};
// Columns leave a gap of 6 pixels between gauges, while rows overlap by one pixel, 126 against a
// height of 127.
constexpr int kPitchX = 138, kPitchY = 126, kMargin = 10;
constexpr int kGaugeWidth = 132, kGaugeHeight = 127;
const QColor kPanelColour(0xef, 0xef, 0xef);

} // namespace

// Returns 2 without an output name, 1 if a gauge does not load or the image cannot be written, and
// 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        (void)std::fprintf(stderr, "usage: gauge-grid OUT.png [--dpr N] [--value V] [--cached]\n");
        return 2;
    }
    double dpr = 1.0, value = 37.0;
    bool cached = false;
    // An option in last place without its value, like an unknown argument, matches no branch and
    // is passed over.
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dpr") && i + 1 < argc)
            dpr = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--value") && i + 1 < argc)
            value = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--cached"))
            cached = true;
    }
    // The last column and row add a gauge's size instead of a pitch: 20 + 690 + 132 = 842 by 20 +
    // 378 + 127 = 525.
    const QSize logical(2 * kMargin + 5 * kPitchX + kGaugeWidth, 2 * kMargin + 3 * kPitchY + kGaugeHeight);
    // The image is sized in device pixels, 1684 x 1050 at a ratio of 2. Setting the ratio before
    // the painter is made lets the drawing below keep logical coordinates.
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(kPanelColour);
    QPainter painter(&image);
    std::vector<std::unique_ptr<gaugectl::GaugeWidget>> widgets;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 6; ++col) {
            // The grid is not in id order, so the table index comes from the id: the top right
            // cell, 1015, gives 15.
            const int index = kGrid[row][col] - 1000;
            const QPointF at(kMargin + col * kPitchX, kMargin + row * kPitchY);
            // This path writes the state to a stream and loads it into a widget; the other one
            // hands the state straight to a renderer. Position, size and value are the same in
            // both.
            if (cached) {
                auto widget = std::make_unique<gaugectl::GaugeWidget>();
                const auto bytes = gaugectl::format::writeGaugeState(res::looks::panelGaugeState(index));
                if (!widget->load(bytes)) {
                    (void)std::fprintf(stderr, "gauge %d: %s\n", 1000 + index, qUtf8Printable(widget->error()));
                    return 1;
                }
                // The size must be set before painting, since rect() below passes it on.
                widget->resize(kGaugeWidth, kGaugeHeight);
                widget->setNeedleValue(QStringLiteral("Needle1"), value);
                painter.save();
                painter.translate(at);
                widget->paintGauge(painter, widget->rect());
                painter.restore();
                // Keeps the widgets until main returns; being declared after app, they are
                // destroyed before it.
                widgets.push_back(std::move(widget));
            } else {
                const gaugectl::GaugeRenderer renderer(res::looks::panelGaugeState(index));
                painter.save();
                painter.translate(at);
                renderer.paint(painter, QSizeF(kGaugeWidth, kGaugeHeight), value);
                painter.restore();
            }
        }
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    // With no format given, Qt chooses it from the file name's suffix.
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        (void)std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
