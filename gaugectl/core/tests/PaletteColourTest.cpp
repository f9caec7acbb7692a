// Colours that follow the desktop's palette: how they are written, what they resolve to, what a
// stream keeps of them, and that no image drawn under one palette is shown under another.

#include "TestSupport.h"

#include "gaugectl/core/GaugeDiskCache.h"
#include "gaugectl/core/GaugeImageCache.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/core/LookExtras.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"
#include "TestLooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gaugectl::LookJsonRule;
using gaugectl::PaletteColour;

namespace {

// Where in test look 1000 a colour is set: the element, its payload's key, the group and the key.
struct ColourAt {
    int element;
    const char* payload;
    const char* group;
    const char* key;
};
constexpr ColourAt kLabelColour { 5, "labels", "text", "color" };
constexpr ColourAt kFaceColour { 9, "background", "face", "first" };
constexpr ColourAt kFaceSecondColour { 9, "background", "face", "second" };

// Test look 1000 as JSON with the colours given.
QByteArray lookWith(const std::vector<std::pair<ColourAt, QString>>& colours)
{
    QJsonObject look = QJsonDocument::fromJson(gaugectl::gaugeStateToJson(gaugetest::testLook(0))).object();
    QJsonArray elements = look.value("elements").toArray();
    for (const auto& [at, colour] : colours) {
        QJsonObject element = elements.at(at.element).toObject();
        QJsonObject payload = element.value(at.payload).toObject();
        QJsonObject group = payload.value(at.group).toObject();
        EXPECT_TRUE(group.contains(at.key)) << at.payload << "." << at.group << "." << at.key;
        group.insert(at.key, colour);
        payload.insert(at.group, group);
        element.insert(at.payload, payload);
        elements[at.element] = element;
    }
    look.insert("elements", elements);
    return QJsonDocument(look).toJson();
}

std::string pathOf(const ColourAt& at)
{
    return "elements[" + std::to_string(at.element) + "]." + at.payload + "." + at.group + "." + at.key;
}

gaugectl::format::Argb labelColour(const gaugectl::format::GaugeState& state)
{
    return std::get<gaugectl::format::LabelsPayload>(state.elements.at(kLabelColour.element).payload).textColor;
}

std::shared_ptr<const gaugectl::GaugeRenderer> rendererOf(const QByteArray& json)
{
    auto look = gaugectl::lookFromJson(json);
    EXPECT_TRUE(look.ok()) << (look.ok() ? "" : look.error().message());
    if (!look.ok())
        return nullptr;
    return std::make_shared<const gaugectl::GaugeRenderer>(std::move(look.value().state), look.value().extras);
}

// A pixel of plain face on test look 1000: below the pivot, in the gap between the scale's ends.
QRgb facePixel(const QImage& image)
{
    const double dpr = image.devicePixelRatio();
    return image.pixel(int(66 * dpr), int(104 * dpr));
}

} // namespace

// Each colour as the look's stream keeps it (the light palette) and as a dark desktop shows it.
TEST(PaletteColour, ResolvesUnderTheLightAndTheDarkPalette)
{
    const struct Case {
        const char* text;
        QRgb light;
        QRgb dark;
    } cases[] = {
        { "palette:windowText", 0xFF000000, 0xFFFFFFFF },
        { "palette:base/80%", 0xCCFFFFFF, 0xCC2A2A2A },
        { "palette:base/12.5%", 0x20FFFFFF, 0x202A2A2A },
        { "palette:text/0%", 0x00000000, 0x00000000 },
        // 70 % window and 30 % windowText.
        { "palette:window+palette:windowText/30%", 0xFFA7A7A7, 0xFF727272 },
        // The term without a share takes the 75 % the other leaves.
        { "palette:highlight/25%+palette:base", 0xFFCBE2F1, 0xFF2A4056 },
        // A role's own alpha carries: placeholder text is half transparent.
        { "palette:placeholderText/50%", 0x40000000, 0x40FFFFFF },
        // A half transparent role adds half its share of opacity.
        { "palette:windowText/40%+palette:placeholderText/60%", 0xB3000000, 0xB3FFFFFF },
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto colour = PaletteColour::parse(c.text, &problem);
        ASSERT_TRUE(colour) << c.text << ": " << problem;
        EXPECT_EQ(colour->argb(PaletteColour::lightPalette()), c.light) << c.text;
        EXPECT_EQ(colour->argb(PaletteColour::darkPalette()), c.dark) << c.text;

        // Read from a look: the stored field holds the light colour, the extras the roles.
        const auto look = gaugectl::lookFromJson(lookWith({ { kLabelColour, QString::fromLatin1(c.text) } }));
        ASSERT_TRUE(look.ok()) << look.error().message();
        EXPECT_EQ(labelColour(look.value().state), c.light) << c.text;
        ASSERT_EQ(look.value().extras.colours.size(), 1u);
        EXPECT_EQ(look.value().extras.colours[0].colour, *colour) << c.text;
        gaugectl::format::GaugeState dark = look.value().state;
        look.value().extras.applyPalette(dark, PaletteColour::darkPalette());
        EXPECT_EQ(labelColour(dark), c.dark) << c.text;
    }
}

TEST(PaletteColour, BadColoursAreRefusedWithThePathAndTheRule)
{
    const struct Case {
        const char* text;
        const char* detail;   // a part of it
    } cases[] = {
        { "palette:", "no palette role" },
        { "palette:Window", "no palette role" },
        { "palette:accent", "no palette role" },
        { "palette:base ", "no palette role" },
        { "palette:base/80", "a share is" },
        { "palette:base/%", "a share is" },
        { "palette:base/-5%", "a share is" },
        { "palette:base/100.5%", "a share is" },
        { "palette:base/1e2%", "a share is" },
        { "palette:base/.5%", "a share is" },
        { "palette:base+palette:text", "only one term" },
        { "palette:base/60%+palette:text/50%", "at most 100%" },
        { "palette:base+palette:text/10%+palette:window/10%", "at most 2 terms" },
        { "palette:base+#FF000000", "each term" },
        { "palette:base+", "each term" },
    };
    for (const Case& c : cases) {
        const auto read = gaugectl::lookFromJson(lookWith({ { kLabelColour, QString::fromLatin1(c.text) } }));
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error().rule, LookJsonRule::InvalidValue) << read.error().message();
        EXPECT_EQ(read.error().path, pathOf(kLabelColour)) << read.error().message();
        EXPECT_NE(read.error().detail.find(c.detail), std::string::npos) << read.error().message();
        EXPECT_NE(read.error().detail.find(c.text), std::string::npos) << read.error().message();
    }
    // A literal colour is still judged as one.
    const auto literal = gaugectl::lookFromJson(lookWith({ { kLabelColour, QStringLiteral("#GG000000") } }));
    ASSERT_FALSE(literal.ok());
    EXPECT_NE(literal.error().detail.find("#AARRGGBB"), std::string::npos) << literal.error().message();
}

// A stream cannot hold the roles: making one refuses the look, naming each palette colour.
TEST(PaletteColour, AStreamIsNotMadeOfALookThatFollowsThePalette)
{
    const QByteArray json = lookWith({ { kLabelColour, "palette:text" }, { kFaceColour, "palette:base/80%" } });
    const auto look = gaugectl::lookFromJson(json);
    ASSERT_TRUE(look.ok()) << look.error().message();
    EXPECT_EQ(look.value().extras.members, (std::vector<std::string> { pathOf(kLabelColour), pathOf(kFaceColour) }));
    const auto stream = gaugectl::jsonToStream(json);
    ASSERT_FALSE(stream.ok());
    EXPECT_EQ(stream.error().rule, LookJsonRule::NotInStream);
    for (const ColourAt& at : { kLabelColour, kFaceColour })
        EXPECT_NE(stream.error().detail.find(pathOf(at)), std::string::npos) << stream.error().message();

}

class PaletteDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gaugetest::ensureApplication(); }
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The images drawn are written on the pool; the folder goes once they are.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    // A cache that keeps its images in this test's own folder.
    std::unique_ptr<gaugectl::GaugeImageCache> cache() const
    {
        auto made = std::make_unique<gaugectl::GaugeImageCache>();
        made->setDiskCache(m_disk);
        return made;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<const gaugectl::GaugeDiskCache> m_disk = std::make_shared<gaugectl::GaugeDiskCache>(m_dir.path() + QStringLiteral("/images"));
};

// The images follow the palette; one that changes nothing keeps them; and the disk never hands
// one palette's images to another.
TEST_F(PaletteDrawing, NeverShowsImagesOfAnotherPalette)
{
    const QSize size = gaugetest::kGaugeSize.toSize();
    const auto renderer = rendererOf(lookWith({ { kFaceColour, "palette:base" }, { kFaceSecondColour, "palette:base" } }));
    ASSERT_TRUE(renderer);
    const QPalette& light = PaletteColour::lightPalette();
    const QPalette& dark = PaletteColour::darkPalette();

    const auto lightCache = cache();
    lightCache->setPalette(light);
    lightCache->setRenderer(renderer);
    lightCache->ensure(size, 1.0);
    const QRgb lightFace = facePixel(lightCache->images().staticLayers);
    EXPECT_GT(qGray(lightFace), 200);
    EXPECT_FALSE(lightCache->setPalette(light)) << "the same colours keep the images";
    EXPECT_TRUE(lightCache->isCurrent(size, 1.0));

    EXPECT_TRUE(lightCache->setPalette(dark));
    EXPECT_FALSE(lightCache->isCurrent(size, 1.0));
    lightCache->ensure(size, 1.0);
    const QRgb darkFace = facePixel(lightCache->images().staticLayers);
    EXPECT_LT(qGray(darkFace), 80);
    EXPECT_EQ(lightCache->buildCount(), 2);

    const QByteArray lightKey = gaugectl::GaugeDiskCache::key(*renderer->withPalette(light), size, 1.0);
    const QByteArray darkKey = gaugectl::GaugeDiskCache::key(*renderer->withPalette(dark), size, 1.0);
    EXPECT_NE(lightKey, darkKey);

    // A cache of another view finds each palette's own images on disk.
    QThreadPool::globalInstance()->waitForDone();
    for (const auto& [palette, face] : { std::pair { &light, lightFace }, std::pair { &dark, darkFace } }) {
        const auto other = cache();
        other->setPalette(*palette);
        other->setRenderer(renderer);
        other->ensure(size, 1.0);
        EXPECT_EQ(other->diskReadCount(), 1);
        EXPECT_EQ(facePixel(other->images().staticLayers), face);
    }

    // A look whose colours are all its own does not care.
    const auto plain = cache();
    plain->setRenderer(std::make_shared<const gaugectl::GaugeRenderer>(gaugetest::testLook(0)));
    plain->ensure(size, 1.0);
    EXPECT_FALSE(plain->setPalette(dark));
    EXPECT_TRUE(plain->isCurrent(size, 1.0));
}

// The disk cache's key covers what a JSON look says beyond the stream: two looks of one stream
// whose labels are written otherwise are two sets of images.
TEST_F(PaletteDrawing, DiskKeyCoversTheLooksExtras)
{
    const QSize size = gaugetest::kGaugeSize.toSize();
    auto look = gaugectl::lookFromJson(gaugectl::gaugeStateToJson(gaugetest::testLook(0)));
    ASSERT_TRUE(look.ok());
    gaugectl::LookExtras suffixed;
    suffixed.labelTexts[5].suffix = QStringLiteral("%");
    gaugectl::LookExtras squareRoot;
    squareRoot.scales[1].kind = gaugectl::ScaleMapping::Kind::SquareRoot;
    const gaugectl::GaugeRenderer plain(look.value().state, {});
    const gaugectl::GaugeRenderer withSuffix(look.value().state, suffixed);
    const gaugectl::GaugeRenderer withRoot(look.value().state, squareRoot);
    const QByteArray key = gaugectl::GaugeDiskCache::key(plain, size, 1.0);
    EXPECT_NE(key, gaugectl::GaugeDiskCache::key(withSuffix, size, 1.0));
    EXPECT_NE(key, gaugectl::GaugeDiskCache::key(withRoot, size, 1.0));
}

// A widget follows its own palette, as set on it or on the window it stands in.
TEST_F(PaletteDrawing, AWidgetDrawsInThePaletteSetOnItOrItsWindow)
{
    const QByteArray look = lookWith({ { kFaceColour, "palette:base" }, { kFaceSecondColour, "palette:base" } });
    QWidget window;
    window.setPalette(PaletteColour::lightPalette());
    auto* gauge = new gaugectl::GaugeWidget(&window);
    gauge->resize(gaugetest::kGaugeSize.toSize());
    ASSERT_TRUE(gauge->load(look)) << gauge->error().toStdString();
    const auto render = [&] {
        QImage image(gaugetest::kGaugeSize.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        gauge->paintGauge(painter, gauge->rect());
        return image;
    };
    EXPECT_GT(qGray(facePixel(render())), 200);
    window.setPalette(PaletteColour::darkPalette());
    EXPECT_LT(qGray(facePixel(render())), 80);
    gauge->setPalette(PaletteColour::lightPalette());
    EXPECT_GT(qGray(facePixel(render())), 200);
}
