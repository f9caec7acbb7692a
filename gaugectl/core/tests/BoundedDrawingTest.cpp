// Every look the readers accept draws in bounded time and memory, however absurd its stored
// numbers: the reproductions of looks that once hung the label layout, exhausted memory in the
// bands and needles, or drew nothing. Each is drawn as the panel draws it and small, at device
// pixel ratios 1 and 2.

#include "TestSupport.h"

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/format/GaugeState.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

namespace {

using gaugectl::format::GaugeState;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The drawing budget per picture; sanitizers slow everything several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kBudgetMs = 600;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kBudgetMs = 600;
#else
constexpr double kBudgetMs = 100;
#endif
#else
constexpr double kBudgetMs = 100;
#endif

template <typename P>
P& payloadOf(GaugeState& state, uint32_t kind)
{
    for (gaugectl::format::Element& e : state.elements) {
        if (e.kind == kind)
            return std::get<P>(e.payload);
    }
    throw std::logic_error("no element of kind " + std::to_string(kind));
}

gaugectl::format::LayerPayload& layer(GaugeState& s) { return payloadOf<gaugectl::format::LayerPayload>(s, gaugectl::format::kKindLayer); }
gaugectl::format::LabelsPayload& labels(GaugeState& s) { return payloadOf<gaugectl::format::LabelsPayload>(s, gaugectl::format::kKindLabels); }
gaugectl::format::RootPayload& root(GaugeState& s) { return payloadOf<gaugectl::format::RootPayload>(s, gaugectl::format::kKindRoot); }

// Every float of every element but the root: the dial rectangle, outline widths, opacities and
// shadow offsets.
void everyFloat(GaugeState& s, float value)
{
    for (gaugectl::format::Element& e : s.elements) {
        std::visit(
            [&](auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, gaugectl::format::LayerPayload>) {
                    p.left = p.top = p.width = p.height = value;
                } else if constexpr (std::is_same_v<P, gaugectl::format::PointerPayload>) {
                    p.outline.width = p.fillOpacity = p.outlineOpacity = p.shadowRight = p.shadowDown = value;
                } else if constexpr (std::is_same_v<P, gaugectl::format::BandPayload> || std::is_same_v<P, gaugectl::format::MarksPayload>
                                     || std::is_same_v<P, gaugectl::format::BackgroundPayload>) {
                    p.outline.width = value;
                }
            },
            e.payload);
    }
}

struct Case {
    const char* name;
    std::function<void(GaugeState&)> edit;
    bool shows;   // whether anything shows within the control
};

const Case kCases[] = {
    { "labels of size 0 that do not fit", [](GaugeState& s) { labels(s).textSize = 0; layer(s).majorCount = 1000; }, true },
    { "labels of size 0 on a small root",
      [](GaugeState& s) {
          labels(s).textSize = 0;
          layer(s).majorCount = 22;
          root(s).width = root(s).height = 64;
      },
      true },
    { "labels of negative size", [](GaugeState& s) { labels(s).textSize = -7; layer(s).majorCount = 60; }, true },
    { "labels of size NaN", [](GaugeState& s) { labels(s).textSize = kNaN; layer(s).majorCount = 60; }, true },
    { "labels of size inf", [](GaugeState& s) { labels(s).textSize = kInf; layer(s).majorCount = 60; }, true },
    { "labels of size -inf", [](GaugeState& s) { labels(s).textSize = -kInf; layer(s).majorCount = 60; }, true },
    { "labels of size 1e300", [](GaugeState& s) { labels(s).textSize = 1e300; layer(s).majorCount = 60; }, true },
    { "labels at radius NaN", [](GaugeState& s) { labels(s).innerRadius = kNaN; layer(s).majorCount = 60; }, true },
    { "labels at radius inf", [](GaugeState& s) { labels(s).innerRadius = kInf; }, true },
    { "labels at radius -1e300", [](GaugeState& s) { labels(s).innerRadius = -1e300; }, true },
    { "sweep 1e9", [](GaugeState& s) { layer(s).sweep = 1e9; }, true },
    { "sweep -1e9", [](GaugeState& s) { layer(s).sweep = -1e9; }, true },
    { "scale of NaN to inf", [](GaugeState& s) { layer(s).minimum = kNaN; layer(s).maximum = kInf; }, true },
    { "scale of no span", [](GaugeState& s) { layer(s).minimum = layer(s).maximum = 1e300; }, true },
    // The dial then stands beside the control, the needle reaching into it.
    { "every float inf", [](GaugeState& s) { everyFloat(s, std::numeric_limits<float>::infinity()); }, true },
    { "every float 3e38", [](GaugeState& s) { everyFloat(s, 3e38f); }, true },
    { "range radius 1e6", [](GaugeState& s) { payloadOf<gaugectl::format::BandPayload>(s, gaugectl::format::kKindRange).radius = 1e6; }, true },
    { "range over 1e300 values",
      [](GaugeState& s) {
          auto& range = payloadOf<gaugectl::format::BandPayload>(s, gaugectl::format::kKindRange);
          range.firstValue = -1e300;
          range.valueSpan = kInf;
      },
      true },
    { "needle 1e300 long and wide",
      [](GaugeState& s) {
          auto& needle = payloadOf<gaugectl::format::PointerPayload>(s, gaugectl::format::kKindNeedle);
          needle.width = needle.length = 1e300;
          needle.tipLength = -1e300;
      },
      true },
    { "marks on every subdivision of 1000 majors",
      [](GaugeState& s) {
          auto& marks = payloadOf<gaugectl::format::MarksPayload>(s, gaugectl::format::kKindMarks);
          marks.subdivisions = 100;
          marks.onSubdivisions = 1;
          marks.minimumSpacing = 0;
          layer(s).majorCount = 1000;
      },
      true },
    { "dial at left NaN", [](GaugeState& s) { layer(s).left = std::numeric_limits<float>::quiet_NaN(); }, true },
    { "dial at left inf", [](GaugeState& s) { layer(s).left = std::numeric_limits<float>::infinity(); }, false },
    { "dial at left -inf", [](GaugeState& s) { layer(s).left = -std::numeric_limits<float>::infinity(); }, false },
    { "dial at left 3e38", [](GaugeState& s) { layer(s).left = 3e38f; }, false },
    { "dial at left -3e38", [](GaugeState& s) { layer(s).left = -3e38f; }, false },
    { "dial of width 0", [](GaugeState& s) { layer(s).width = 0; }, false },
    // Its circle, as wide as the rectangle is high, then stands beside the control.
    { "dial of width 1e6", [](GaugeState& s) { layer(s).width = 1e6f; }, false },
};

// The CPU time of this process, in milliseconds: what drawing costs, whatever else the machine
// runs meanwhile.
double cpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool showsAnything(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

TEST(BoundedDrawing, EveryAcceptedLookDrawsWithinItsBudget)
{
    gaugetest::ensureApplication();
    // The first drawing loads the fonts; that is no part of any look's cost.
    gaugetest::renderGauge(gaugetest::panelState(1000), gaugetest::kGaugeSize, 1.0, 50.0);

    double worst = 0;
    for (const Case& c : kCases) {
        GaugeState state = gaugetest::panelState(1000);
        c.edit(state);
        const gaugectl::GaugeRenderer renderer(state);
        const QSizeF rootSize(root(state).width, root(state).height);
        for (const QSizeF& size : { rootSize, QSizeF(64, 64) }) {
            for (const double dpr : { 1.0, 2.0 }) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(size.width())) + " px, ratio "
                             + std::to_string(int(dpr)));
                const double started = cpuMs();
                const QImage image = gaugetest::renderImage(size, dpr, [&](QPainter& p) { renderer.paint(p, size, 50.0); });
                // Each needle's own images, as the widget's cache draws them.
                double frameArea = 0;
                for (size_t i = 0; i < renderer.needleCount(); ++i) {
                    const QRectF frame = renderer.needleFrame(size, i);
                    frameArea += frame.width() * frame.height();
                    const QImage needle = gaugetest::renderImage(frame.size().expandedTo(QSizeF(1, 1)), dpr, [&](QPainter& p) {
                        p.translate(-frame.topLeft());
                        renderer.paintNeedleFrame(p, size, i, gaugectl::GaugeRenderer::NeedlePart::Body);
                    });
                }
                const double spent = cpuMs() - started;
                EXPECT_LE(spent, kBudgetMs);
                worst = std::max(worst, spent);
                EXPECT_EQ(showsAnything(image), c.shows);
                // The cache keeps each needle's body and shadow as images of its frame's size:
                // together within the budget of memory beyond the picture.
                constexpr double kBudgetBytes = 64.0 * 1024 * 1024;
                EXPECT_LE(2 * frameArea * dpr * dpr * 4, kBudgetBytes);
            }
        }
    }
    RecordProperty("worst_cpu_ms", std::to_string(worst));
}

} // namespace
