// The digital readout: read from a JSON look and refused where it breaks a rule, kept out of
// streams, drawn legibly in its own box, and repainted only there and only when its text changes.

#include "Legibility.h"
#include "TestSupport.h"

#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/core/ReadoutPainter.h"
#include "gaugectl/format/GaugeStream.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using gaugectl::LookJsonRule;
using gaugectl::Readout;

namespace {

class ReadoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gaugetest::ensureApplication(); }
};

// The two-needle look (the second needle red, "Needle2") with readout as its top-level member.
QByteArray lookWithReadout(const QJsonObject& readout)
{
    QJsonObject look = QJsonDocument::fromJson(gaugectl::gaugeStateToJson(gaugetest::twoNeedleState())).object();
    look.insert("readout", readout);
    return QJsonDocument(look).toJson();
}

// A readout of the second needle in dark text on the face, which it leaves showing.
const QJsonObject kOnTheFace { { "needle", "Needle2" }, { "y", 22 }, { "width", 36 }, { "height", 11 },
                               { "fontSize", 8 }, { "colour", "#FF202020" } };

gaugectl::GaugeRenderer rendererOf(const QByteArray& json)
{
    auto look = gaugectl::lookFromJson(json);
    EXPECT_TRUE(look.ok()) << (look.ok() ? "" : look.error().message());
    return look.ok() ? gaugectl::GaugeRenderer(look.value().state, look.value().extras)
                     : gaugectl::GaugeRenderer(gaugetest::twoNeedleState());
}

// The static layers with the readout over them at value, at ratio 1.
QImage faceWithReadout(const gaugectl::GaugeRenderer& renderer, const QSizeF& size, double value)
{
    return gaugetest::renderImage(size, 1.0, [&](QPainter& p) {
        renderer.paintStatic(p, size);
        gaugectl::ReadoutPainter::paint(p, renderer, size, value);
    });
}

// The pixels of image that differ from those of other, as a bounding rectangle.
QRect differingBox(const QImage& image, const QImage& other)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != other.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Records the region of the paint events that reach a widget.
class PaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

// Every member is read as given, palette colours resolved under the light palette until drawn
// under another; the look's state stays what it was, and a stream cannot hold the readout.
TEST_F(ReadoutTest, MembersAreReadAndAStreamCannotHoldThem)
{
    const QJsonObject full { { "needle", "Needle2" }, { "x", -4.5 }, { "y", 27 }, { "width", 36 }, { "height", 12 },
                             { "decimals", 1 }, { "prefix", "~" }, { "suffix", " rpm" }, { "divide", 10 },
                             { "locale", "de_DE" }, { "texts", QJsonArray { QJsonObject { { "value", 0 }, { "text", "off" } } } },
                             { "font", "DejaVu Serif" }, { "fontSize", 7.5 }, { "bold", true },
                             { "colour", "palette:windowText" }, { "background", "#FF090C10" },
                             { "frame", QJsonObject { { "colour", "#FF56616E" }, { "width", 0.6 }, { "radius", 1.8 } } } };
    const auto look = gaugectl::lookFromJson(lookWithReadout(full));
    ASSERT_TRUE(look.ok()) << look.error().message();
    ASSERT_TRUE(look.value().extras.readout);
    const Readout& r = *look.value().extras.readout;
    EXPECT_EQ(r.needle, "Needle2");
    EXPECT_EQ(std::tuple(r.x, r.y, r.width, r.height, r.decimals, r.fontSize, r.bold), std::tuple(-4.5, 27.0, 36.0, 12.0, 1, 7.5, true));
    EXPECT_EQ(r.font, "DejaVu Serif");
    EXPECT_EQ(r.format(12345), "~1.234,5 rpm");
    EXPECT_EQ(r.format(0), "off");
    ASSERT_TRUE(r.colour.palette);
    EXPECT_EQ(r.colour.argb, 0xFF000000u);
    EXPECT_EQ(r.background, (Readout::Colour { 0xFF090C10, std::nullopt }));
    EXPECT_EQ(r.frame, (Readout::Frame { { 0xFF56616E, std::nullopt }, 0.6, 1.8 }));
    EXPECT_EQ(gaugectl::format::writeGaugeState(look.value().state), gaugectl::format::writeGaugeState(gaugetest::twoNeedleState()));
    EXPECT_EQ(look.value().extras.members, std::vector<std::string> { "readout" });

    // Under a dark palette the text follows it; the colours fixed stay.
    const gaugectl::GaugeRenderer renderer(look.value().state, look.value().extras);
    EXPECT_TRUE(renderer.followsPalette());
    const auto dark = renderer.withPalette(gaugectl::PaletteColour::darkPalette());
    EXPECT_EQ(dark->extras().readout->colour.argb, 0xFFFFFFFFu);
    EXPECT_EQ(dark->extras().readout->background.argb, 0xFF090C10u);
    EXPECT_EQ(dark->readoutNeedle(), std::optional<size_t>(1));

    // The needle alone gives the defaults.
    const auto plain = gaugectl::lookFromJson(lookWithReadout({ { "needle", "Needle1" } }));
    ASSERT_TRUE(plain.ok()) << plain.error().message();
    Readout defaults;
    defaults.needle = "Needle1";
    EXPECT_EQ(*plain.value().extras.readout, defaults);

    const auto stream = gaugectl::jsonToStream(lookWithReadout(full));
    ASSERT_FALSE(stream.ok());
    EXPECT_EQ(stream.error().rule, LookJsonRule::NotInStream);
    EXPECT_EQ(stream.error().path, "readout");
}

TEST_F(ReadoutTest, BadMembersAreRefusedWithThePathAndTheRule)
{
    const struct Case {
        QJsonObject readout;
        LookJsonRule rule;
        const char* path;
    } cases[] = {
        { { { "y", 20 } }, LookJsonRule::MissingField, "readout.needle" },
        { { { "needle", "Needle9" } }, LookJsonRule::InvalidValue, "readout.needle" },
        { { { "needle", "Needle1" }, { "width", 0 } }, LookJsonRule::OutOfRange, "readout.width" },
        { { { "needle", "Needle1" }, { "x", 101 } }, LookJsonRule::OutOfRange, "readout.x" },
        { { { "needle", "Needle1" }, { "decimals", 7 } }, LookJsonRule::OutOfRange, "readout.decimals" },
        { { { "needle", "Needle1" }, { "divide", 0 } }, LookJsonRule::OutOfRange, "readout.divide" },
        { { { "needle", "Needle1" }, { "colour", "palette:sky" } }, LookJsonRule::InvalidValue, "readout.colour" },
        { { { "needle", "Needle1" }, { "background", "red" } }, LookJsonRule::InvalidValue, "readout.background" },
        { { { "needle", "Needle1" }, { "bold", 1 } }, LookJsonRule::WrongType, "readout.bold" },
        { { { "needle", "Needle1" }, { "font", "" } }, LookJsonRule::OutOfRange, "readout.font" },
        { { { "needle", "Needle1" }, { "frame", QJsonObject { { "glow", 1 } } } }, LookJsonRule::UnknownField, "readout.frame.glow" },
        { { { "needle", "Needle1" }, { "blink", true } }, LookJsonRule::UnknownField, "readout.blink" },
    };
    for (const Case& c : cases) {
        const auto look = gaugectl::lookFromJson(lookWithReadout(c.readout));
        ASSERT_FALSE(look.ok()) << c.path;
        EXPECT_EQ(look.error().rule, c.rule) << look.error().message();
        EXPECT_EQ(look.error().path, c.path) << look.error().message();
    }
}

// At ratio 1 the text's ink stands out at least 4.5:1 from what lies beneath it: the box's fill,
// or the face where the box has none. The ground is the commonest colour within the box's frame,
// the ink the pixel that stands out most from it, and a readout's worth of pixels are ink.
TEST_F(ReadoutTest, TextStandsOutFromWhatIsBeneathAtRatioOne)
{
    QFile tachometer(QStringLiteral(GAUGE_SAMPLE_DIR "/tachometer.json"));
    ASSERT_TRUE(tachometer.open(QIODevice::ReadOnly));
    const struct Case {
        const char* name;
        QByteArray json;
        double value;
    } cases[] = {
        { "tachometer", tachometer.readAll(), 5230 },
        { "on the face", lookWithReadout(kOnTheFace), 88 },
    };
    for (const Case& c : cases) {
        const gaugectl::GaugeRenderer renderer = rendererOf(c.json);
        const QSizeF size = gaugetest::kGaugeSize;
        const QImage image = faceWithReadout(renderer, size, c.value);
        const Readout& readout = *renderer.extras().readout;
        const double frame = readout.frame ? std::ceil(readout.frame->width * renderer.geometry(size).unit()) + 1 : 1;
        const QRect inside = gaugectl::ReadoutPainter::box(renderer, size, 1).toAlignedRect().adjusted(frame, frame, -frame, -frame);
        std::map<QRgb, int> counts;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image.pixel(x, y)];
        const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        double most = 1;
        int ink = 0;
        for (const auto& [pixel, count] : counts) {
            const double ratio = gaugetest::contrastRatio(pixel, ground);
            most = std::max(most, ratio);
            ink += ratio >= 3 ? count : 0;
        }
        std::printf("readout %s: text %.2f:1 against what is beneath, %d ink pixels\n", c.name, most, ink);
        EXPECT_GE(most, 4.5) << c.name;
        EXPECT_GE(ink, 30) << c.name;
    }
}

// Two values give different pixels, all within the readout's box; an image of the readout is
// drawn once for each text, not for each value.
TEST_F(ReadoutTest, FollowsTheValueInItsBoxAlone)
{
    const gaugectl::GaugeRenderer renderer = rendererOf(lookWithReadout(kOnTheFace));
    const QSizeF size = gaugetest::kGaugeSize;
    const QRect box = gaugectl::ReadoutPainter::box(renderer, size, 1).toAlignedRect();
    const QRect differing = differingBox(faceWithReadout(renderer, size, 12), faceWithReadout(renderer, size, 88));
    EXPECT_FALSE(differing.isEmpty());
    EXPECT_TRUE(box.contains(differing)) << "box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();

    auto shared = std::make_shared<const gaugectl::GaugeRenderer>(renderer);
    gaugectl::ReadoutImage image;
    const QImage at12 = image.image(shared, size.toSize(), 1, 12);
    EXPECT_EQ(image.origin(), QPointF(box.topLeft()));
    image.image(shared, size.toSize(), 1, 12.3);   // shows "12" still
    EXPECT_EQ(image.drawCount(), 1);
    EXPECT_NE(image.image(shared, size.toSize(), 1, 88), at12);
    EXPECT_EQ(image.image(shared, size.toSize(), 1, 12), at12);
    EXPECT_EQ(image.drawCount(), 3);
}

// On a widget, a move of the readout's needle repaints what the needle swept and the readout's
// box, the box only where the text changes; what the widget then shows is the gauge at the new value.
TEST_F(ReadoutTest, AMoveRepaintsTheBoxOnlyWhereTheTextChanges)
{
    QWidget parent;
    parent.resize(200, 160);
    auto* gauge = new gaugectl::GaugeWidget(&parent);
    gauge->setAutoFillBackground(true);
    ASSERT_TRUE(gauge->load(lookWithReadout(kOnTheFace)));
    gauge->setGeometry(0, 0, 132, 127);
    gauge->setNeedleValue(QStringLiteral("Needle1"), 50);   // clear of the box
    gauge->setNeedleValue(QStringLiteral("Needle2"), 60);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::qWait(20);

    const gaugectl::GaugeWidgetPrivate& d = gaugectl::GaugeWidgetPrivate::get(*gauge);
    const QRect box = gaugectl::ReadoutPainter::repaintRect(*d.renderer(), gauge->size(), 1);
    ASSERT_FALSE(box.isEmpty());
    PaintRecorder recorder;
    gauge->installEventFilter(&recorder);
    const struct Step {
        double value;
        bool textChanges;
    } steps[] = { { 70, true }, { 70.2, false }, { 12, true } };
    double from = 60;
    for (const Step& s : steps) {
        recorder.painted = QRegion();
        const QRect swept = d.needleRect(1, from) | d.needleRect(1, s.value);
        gauge->setNeedleValue(QStringLiteral("Needle2"), s.value);
        QTest::qWait(20);
        EXPECT_EQ(recorder.painted, s.textChanges ? QRegion(swept) + box : QRegion(swept)) << s.value;
        from = s.value;
    }
    // The widget's drawing at the last value is the renderer's.
    const QImage shown = gaugetest::renderImage(gaugetest::kGaugeSize, 1.0, [&](QPainter& p) { gauge->paintGauge(p, gauge->rect()); });
    const QImage drawn = faceWithReadout(*d.renderer(), gaugetest::kGaugeSize, 12);
    EXPECT_EQ(shown.copy(box), drawn.copy(box));
}
