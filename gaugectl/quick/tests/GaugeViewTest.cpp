// The rules GaugeWidget and GaugeItem share, run over both: each needle at its own value; change
// signals once per change; a look that cannot be read after one that could; the forms a look's
// name and bytes take.

#include "OffscreenScene.h"
#include "gaugectl/core/AccessibleText.h"
#include "gaugectl/core/GaugeWidget.h"
#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/core/LookExtras.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/core/ReadoutPainter.h"
#include "gaugectl/core/tests/TestSupport.h"
#include "gaugectl/core/tests/ZoneSupport.h"
#include "gaugectl/format/GaugeStream.h"
#include "gaugectl/quick/GaugeItem.h"
#include "gaugectl/quick/GaugeItemPrivate.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

const QColor kBackground(0xef, 0xef, 0xef);
const QSize kSize(132, 127);

QByteArray bytesOf(const gaugectl::format::GaugeState& state)
{
    const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(state);
    return QByteArray(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A widget drawn as a paint event draws it.
struct WidgetView {
    using Type = gaugectl::GaugeWidget;
    using Private = gaugectl::GaugeWidgetPrivate;
    WidgetView() { gauge.resize(kSize); }
    QImage render()
    {
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBackground);
        QPainter painter(&image);
        gauge.paintGauge(painter, gauge.rect());
        return image;
    }
    Type gauge;
};

// An item in an offscreen scene.
struct ItemView {
    using Type = gaugectl::GaugeItem;
    using Private = gaugectl::GaugeItemPrivate;
    ItemView()
        : scene(kSize, 1, kBackground)
        , item(new Type(scene.root()))
        , gauge(*item)
    {
        item->setSize(QSizeF(kSize));
    }
    QImage render() { return scene.render(); }
    gaugetest::OffscreenScene scene;
    Type* item;   // the scene's root owns it
    Type& gauge;
};

template <typename View>
class GaugeView : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString file(const QString& name, const QByteArray& bytes)
    {
        QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

using Views = ::testing::Types<WidgetView, ItemView>;
class ViewNames {
public:
    template <typename T>
    static std::string GetName(int) { return std::is_same_v<T, WidgetView> ? "Widget" : "Item"; }
};
TYPED_TEST_SUITE(GaugeView, Views, ViewNames);

TYPED_TEST(GaugeView, TwoNeedlesStandAtTwoValues)
{
    TypeParam view;
    auto& gauge = view.gauge;
    const gaugectl::format::GaugeState state = gaugetest::twoNeedleState();
    ASSERT_TRUE(gauge.load(bytesOf(state))) << gauge.error().toStdString();
    EXPECT_EQ(gauge.needleNames(), QStringList({QStringLiteral("Needle1"), QStringLiteral("Needle2")}));
    EXPECT_FALSE(gauge.setNeedleValue(QStringLiteral("Needle3"), 50));

    // Each needle where it was sent, the first by `value` and the second by its name: a probe on
    // the red second needle's line shows red, and one on the first's line beyond the second's tip
    // shows the first needle, not the face.
    gauge.setValue(20);
    ASSERT_TRUE(gauge.setNeedleValue(QStringLiteral("Needle2"), 80));
    EXPECT_EQ(gauge.value(), 20.0);
    EXPECT_EQ(gauge.needleValue(QStringLiteral("Needle1")), 20.0);
    EXPECT_EQ(gauge.needleValue(QStringLiteral("Needle2")), 80.0);
    EXPECT_EQ(gauge.needleValue(QStringLiteral("Needle3")), std::nullopt);
    const QImage both = view.render();

    const QSizeF size(kSize);
    const QPoint second = gaugetest::needleProbe(state, size, 80, 15).toPoint();
    const QPoint secondWhereFirst = gaugetest::needleProbe(state, size, 20, 15).toPoint();
    const QPoint first = gaugetest::needleProbe(state, size, 20, 36).toPoint();
    EXPECT_TRUE(gaugetest::isRed(both.pixel(second)));
    EXPECT_FALSE(gaugetest::isRed(both.pixel(secondWhereFirst)));

    // Both needles moved off to the scale's start leave the face at the first one's place.
    gauge.setValue(0);
    gauge.setNeedleValue(QStringLiteral("Needle2"), 0);
    const QImage face = view.render();
    EXPECT_FALSE(gaugetest::isRed(face.pixel(second)));
    EXPECT_NE(both.pixel(first), face.pixel(first));
}

TYPED_TEST(GaugeView, SignalsFireOncePerChange)
{
    TypeParam view;
    auto& gauge = view.gauge;
    using Gauge = typename TypeParam::Type;
    const QString good = this->file(QStringLiteral("two.gauge"), bytesOf(gaugetest::twoNeedleState()));
    const QString bad = this->file(QStringLiteral("bad.gauge"), "not a look");
    QSignalSpy look(&gauge, &Gauge::lookChanged);
    QSignalSpy needle(&gauge, &Gauge::needleChanged);
    QSignalSpy value(&gauge, &Gauge::valueChanged);
    QSignalSpy loaded(&gauge, &Gauge::loadedChanged);
    QSignalSpy error(&gauge, &Gauge::errorChanged);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::array<int, 5> emitted;   // look, needle, value, loaded, error
    };
    const std::vector<Step> steps = {
        {"value before a look", [&] { gauge.setValue(5); }, {0, 0, 1, 0, 0}},
        {"the same value", [&] { gauge.setValue(5); }, {0, 0, 0, 0, 0}},
        {"a look, which takes the value", [&] { gauge.setLook(good); }, {1, 0, 0, 1, 0}},
        {"the same look", [&] { gauge.setLook(good); }, {0, 0, 0, 0, 0}},
        {"the value's needle by name", [&] { gauge.setNeedleValue(QStringLiteral("Needle1"), 7); }, {0, 0, 1, 0, 0}},
        {"the same again", [&] { gauge.setNeedleValue(QStringLiteral("Needle1"), 7); }, {0, 0, 0, 0, 0}},
        {"another needle", [&] { gauge.setNeedleValue(QStringLiteral("Needle2"), 9); }, {0, 0, 0, 0, 0}},
        {"value for the other needle", [&] { gauge.setNeedle(QStringLiteral("Needle2")); }, {0, 1, 1, 0, 0}},
        {"the same needle", [&] { gauge.setNeedle(QStringLiteral("Needle2")); }, {0, 0, 0, 0, 0}},
        {"a needle the look lacks", [&] { gauge.setNeedle(QStringLiteral("Needle9")); }, {0, 1, 1, 0, 1}},
        {"the first needle again", [&] { gauge.setNeedle(QString()); }, {0, 1, 1, 0, 1}},
        {"a look that cannot be read", [&] { gauge.setLook(bad); }, {0, 0, 0, 0, 1}},
        {"the same once more", [&] { gauge.setLook(bad); }, {0, 0, 0, 0, 0}},
        {"the look shown, named again", [&] { gauge.setLook(good); }, {0, 0, 0, 0, 1}},
        {"no look", [&] { gauge.setLook(QString()); }, {1, 0, 1, 1, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (QSignalSpy* spy : {&look, &needle, &value, &loaded, &error})
            spy->clear();
        step.act();
        EXPECT_EQ((std::array<int, 5>{static_cast<int>(look.count()), static_cast<int>(needle.count()), static_cast<int>(value.count()),
                                      static_cast<int>(loaded.count()), static_cast<int>(error.count())}),
                  step.emitted);
    }
    // Each signal carries the new value.
    look.clear();
    loaded.clear();
    gauge.setLook(good);
    ASSERT_EQ(look.count(), 1);
    EXPECT_EQ(look.takeFirst().at(0).toString(), good);
    EXPECT_EQ(loaded.takeFirst().at(0).toBool(), true);
}

TYPED_TEST(GaugeView, LookThatCannotBeReadKeepsTheLookShown)
{
    const QString good = this->file(QStringLiteral("good.gauge"), bytesOf(gaugetest::panelState(1000)));
    const QString garbage = this->file(QStringLiteral("garbage.gauge"), "not a look");
    const QString broken = this->file(QStringLiteral("broken.json"), R"({ "himetric": 3 })");
    const QString missing = this->m_dir.filePath(QStringLiteral("missing.gauge"));
    const QString web = QStringLiteral("https://example.org/gauge.json");
    TypeParam reference;
    reference.gauge.setLook(good);
    reference.gauge.setValue(33);
    const QImage shown = reference.render();
    for (const QString& bad : {garbage, broken, missing, web}) {
        SCOPED_TRACE(bad.toStdString());
        TypeParam view;
        auto& gauge = view.gauge;
        gauge.setLook(good);
        gauge.setValue(33);
        ASSERT_TRUE(gauge.error().isEmpty()) << gauge.error().toStdString();
        gauge.setLook(bad);
        EXPECT_TRUE(gauge.isLoaded());
        EXPECT_EQ(gauge.look(), good) << "the look names what is shown";
        EXPECT_TRUE(gauge.error().startsWith(bad + QStringLiteral(": "))) << gauge.error().toStdString();
        EXPECT_EQ(gauge.value(), 33.0);
        EXPECT_EQ(view.render(), shown);
    }
    // Bytes that are no look leave it too, with the reason.
    TypeParam view;
    view.gauge.setLook(good);
    EXPECT_FALSE(view.gauge.load(QByteArray("{ \"himetric\": 3 }")));
    EXPECT_EQ(view.gauge.look(), good);
    EXPECT_TRUE(view.gauge.error().contains(QStringLiteral("himetric: wrong type"))) << view.gauge.error().toStdString();
}

TYPED_TEST(GaugeView, LookNames)
{
    QTemporaryDir& dir = this->m_dir;
    const QString stream = this->file(QStringLiteral("gauge one.stream"), bytesOf(gaugetest::panelState(1000)));
    const QString junk = this->file(QStringLiteral("junk.stream"), "not a gauge state stream");
    const QString brokenJson = this->file(QStringLiteral("broken.json"), R"({ "himetric": 3 })");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString look;
        bool loaded;
        QString error;   // a part of the error, or empty for none
    };
    const Case cases[] = {
        {stream, true, {}},
        {QUrl::fromLocalFile(stream).toString(), true, {}},
        {QStringLiteral(":/looks/look-1000.json"), true, {}},
        {QStringLiteral("qrc:/looks/look-1000.json"), true, {}},
        {QString(), false, {}},
        {dir.filePath(QStringLiteral("missing.stream")), false, QStringLiteral("missing.stream: cannot read")},
        {QStringLiteral("qrc:/looks/missing.stream"), false, QStringLiteral("qrc:/looks/missing.stream: cannot read")},
        {QStringLiteral("https://example.org/gauge.stream"), false, QStringLiteral("only files and Qt resources")},
        {junk, false, QStringLiteral("junk.stream: invalid stream: ")},
        {brokenJson, false, QStringLiteral("broken.json: himetric: wrong type")},
        // Devices and FIFOs are refused unread, the look named once.
        {QStringLiteral("file:///dev/zero"), false, QStringLiteral("file:///dev/zero: cannot read: not a regular file but a character device")},
        {fifo, false, QStringLiteral("fifo: cannot read: not a regular file but a FIFO")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look.toStdString());
        TypeParam view;
        auto& gauge = view.gauge;
        gauge.setLook(c.look);
        EXPECT_EQ(gauge.isLoaded(), c.loaded);
        EXPECT_EQ(gauge.look(), c.loaded ? c.look : QString());
        if (c.error.isEmpty())
            EXPECT_TRUE(gauge.error().isEmpty()) << gauge.error().toStdString();
        else
            EXPECT_TRUE(gauge.error().contains(c.error) && gauge.error().count(c.look) == 1) << gauge.error().toStdString();
    }
}

TYPED_TEST(GaugeView, LoadsEitherFormFromBytesAndDevices)
{
    const gaugectl::format::GaugeState state = gaugetest::panelState(1007);
    const QByteArray stream = bytesOf(state);
    const QByteArray json = gaugectl::gaugeStateToJson(state);
    const QString named = this->file(QStringLiteral("look.json"), json);
    for (const QByteArray& bytes : {stream, json}) {
        TypeParam view;
        view.gauge.setLook(named);
        EXPECT_TRUE(view.gauge.load(bytes)) << view.gauge.error().toStdString();
        EXPECT_TRUE(view.gauge.error().isEmpty());
        EXPECT_TRUE(view.gauge.look().isEmpty()) << "bytes come without a name";

        QBuffer buffer;
        buffer.setData(bytes);
        TypeParam fromDevice;
        EXPECT_TRUE(fromDevice.gauge.load(&buffer)) << fromDevice.gauge.error().toStdString();   // opened for it
        EXPECT_EQ(fromDevice.render(), view.render());
    }
    TypeParam view;
    EXPECT_FALSE(view.gauge.load(static_cast<QIODevice*>(nullptr)));
    EXPECT_FALSE(view.gauge.error().isEmpty());
}

// A relative look in QML names a file beside the QML document, wherever the program runs.
// What only the JSON form says (here the fuel gauge's labels E, half and F) reaches the picture on
// both views; the same look without it draws its plain numbers.
TYPED_TEST(GaugeView, ShowsWhatOnlyTheJsonFormSays)
{
    QFile sample(QStringLiteral(":/samples/fuel.json"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray withTexts = sample.readAll();
    QJsonObject look = QJsonDocument::fromJson(withTexts).object();
    QJsonArray elements = look[QStringLiteral("elements")].toArray();
    int removed = 0;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QJsonObject element = elements[i].toObject();
        QJsonObject labels = element[QStringLiteral("labels")].toObject();
        if (labels.contains(QStringLiteral("texts"))) {
            labels.remove(QStringLiteral("texts"));
            element[QStringLiteral("labels")] = labels;
            elements[i] = element;
            ++removed;
        }
    }
    ASSERT_EQ(removed, 1);
    look[QStringLiteral("elements")] = elements;
    const QByteArray plain = QJsonDocument(look).toJson();

    TypeParam texts;
    ASSERT_TRUE(texts.gauge.load(withTexts)) << texts.gauge.error().toStdString();
    EXPECT_TRUE(texts.gauge.error().isEmpty());
    TypeParam numbers;
    ASSERT_TRUE(numbers.gauge.load(plain)) << numbers.gauge.error().toStdString();
    texts.gauge.setValue(50);
    numbers.gauge.setValue(50);
    EXPECT_NE(texts.render(), numbers.render());

    // Through a file, as the look property reads it.
    TypeParam fromFile;
    fromFile.gauge.setLook(QStringLiteral(":/samples/fuel.json"));
    EXPECT_TRUE(fromFile.gauge.isLoaded()) << fromFile.gauge.error().toStdString();
    fromFile.gauge.setValue(50);
    EXPECT_EQ(fromFile.render(), texts.render());
}

// A look whose colours follow the desktop is drawn anew when the desktop's palette changes (the
// application's, which the widget's follows), and as before when it changes back.
TYPED_TEST(GaugeView, FollowsTheDesktopsPalette)
{
    QFile sample(QStringLiteral(":/samples/desktop-dial.json"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    // Qt tells the widgets of a new application palette by events it posts.
    const auto setDesktopPalette = [](const QPalette& palette) {
        QGuiApplication::setPalette(palette);
        QCoreApplication::sendPostedEvents();
    };
    const QPalette before = QGuiApplication::palette();
    setDesktopPalette(gaugectl::PaletteColour::lightPalette());
    TypeParam view;
    ASSERT_TRUE(view.gauge.load(sample.readAll())) << view.gauge.error().toStdString();
    view.gauge.setValue(30);
    // Plain face: below the pivot, between the scale's ends.
    const auto face = [](const QImage& image) { return qGray(image.pixel(66, 104)); };
    const QImage light = view.render();
    setDesktopPalette(gaugectl::PaletteColour::darkPalette());
    const QImage dark = view.render();
    setDesktopPalette(gaugectl::PaletteColour::lightPalette());
    const QImage lightAgain = view.render();
    setDesktopPalette(before);
    EXPECT_GT(face(light), 200);
    EXPECT_LT(face(dark), 80);
    EXPECT_EQ(lightAgain, light);
}

TYPED_TEST(GaugeView, ZoneChangedFiresOncePerChangeOfANeedlesZone)
{
    TypeParam view;
    auto& gauge = view.gauge;
    using Gauge = typename TypeParam::Type;
    QSignalSpy zones(&gauge, &Gauge::zoneChanged);
    const QString none;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<QString> emitted;   // "needle zone severity" for each signal, in order
    };
    const auto signal = [](const char* needle, const char* zone, typename Gauge::Severity severity) {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(needle), QLatin1String(zone)).arg(int(severity));
    };
    const std::vector<Step> steps = {
        { "a value before any look", [&] { gauge.setValue(70); }, {} },
        { "a zoned look, which takes it", [&] { gauge.load(gaugetest::zonedLook()); },
          { signal("Needle1", "warning", Gauge::WarningSeverity), signal("Needle2", "cruise", Gauge::NormalSeverity) } },
        { "within the same zone", [&] { gauge.setValue(72); }, {} },
        { "into the next", [&] { gauge.setValue(90); }, { signal("Needle1", "redline", Gauge::CriticalSeverity) } },
        { "the same value", [&] { gauge.setValue(90); }, {} },
        { "back across the edge", [&] { gauge.setValue(79); }, { signal("Needle1", "warning", Gauge::WarningSeverity) } },
        { "out of every zone", [&] { gauge.setValue(-5); }, { signal("Needle1", "", Gauge::NormalSeverity) } },
        { "still out", [&] { gauge.setValue(-6); }, {} },
        { "the other needle", [&] { gauge.setNeedleValue(QStringLiteral("Needle2"), 85); },
          { signal("Needle2", "redline", Gauge::CriticalSeverity) } },
        { "the look shown again", [&] { gauge.load(gaugetest::zonedLook()); }, {} },
        { "a look without zones", [&] { gauge.load(bytesOf(gaugetest::twoNeedleState())); },
          { signal("Needle2", "", Gauge::NormalSeverity) } },
        { "values on it", [&] { gauge.setValue(90); }, {} },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        zones.clear();
        step.act();
        std::vector<QString> emitted;
        for (const QList<QVariant>& args : zones)
            emitted.push_back(signal(qPrintable(args.at(0).toString()), qPrintable(args.at(1).toString()),
                                     args.at(2).template value<typename Gauge::Severity>()));
        EXPECT_EQ(emitted, step.emitted);
    }
}

// Assistive technology reads either view as the same read-only dial with the same description, and
// hears a needle's entry into a warning zone once while it dithers on the zone's edge. Offscreen
// nothing listens, so the test counts what the view would tell it; the end-to-end test hears it.
TYPED_TEST(GaugeView, AssistiveTechnologyReadsADialAndHearsAZoneEnteredOnce)
{
    TypeParam view;
    auto& gauge = view.gauge;
    ASSERT_TRUE(gauge.load(gaugetest::zonedLook()));
    auto& d = TypeParam::Private::get(gauge);
    int64_t now = 0;
    d.model.zones().setClock([&] { return now; });
    int before = d.announcementCount();
    const auto announced = [&] { return d.announcementCount() - std::exchange(before, d.announcementCount()); };
    gauge.setValue(50);
    // Up into the warning zone and across its edge to and fro, a second apart.
    int heard = 0;
    for (const double value : { 65.0, 59.0, 61.0, 59.0, 61.0, 70.0, 75.0 }) {
        now += 1000;
        gauge.setValue(value);
        heard += announced();
    }
    EXPECT_EQ(heard, 1);
    now += gaugectl::ZoneWatch::kRepeatAfterMs;
    gauge.setValue(50);
    gauge.setValue(65);
    EXPECT_EQ(announced(), 1) << "the same zone once more, after the rate limit";

    // Read on demand, the value and the zone it stands in; a move within the zone tells nothing.
    gauge.setValue(72);
    EXPECT_EQ(announced(), 0);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&gauge);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Dial);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Gauge"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("72"));
    EXPECT_EQ(iface->text(QAccessible::Description).toStdString(),
              "Needle1 at 72, warning zone; Needle2 at 0, cruise zone; on a scale of 0 to 100");
}

// The tachometer's readout shows where its needle stands, moved at once here: another value
// shows other pixels in the readout's box, and the value before shows the pixels before.
TYPED_TEST(GaugeView, TheReadoutFollowsItsNeedle)
{
    QFile sample(QStringLiteral(":/samples/tachometer.json"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray json = sample.readAll();
    TypeParam view;
    ASSERT_TRUE(view.gauge.load(json)) << view.gauge.error().toStdString();
    view.gauge.setMotion(TypeParam::Type::ImmediateMotion);
    const auto look = gaugectl::lookFromJson(json);
    ASSERT_TRUE(look.ok());
    const QRect box = gaugectl::ReadoutPainter::box(gaugectl::GaugeRenderer(look.value().state, look.value().extras),
                                                    QSizeF(kSize), 1).toAlignedRect();
    ASSERT_TRUE(QRect(QPoint(0, 0), kSize).contains(box));
    view.gauge.setValue(5230);
    EXPECT_EQ(view.gauge.displayedValue(), 5230.0);
    const QImage at5230 = view.render().copy(box);
    view.gauge.setValue(2610);
    const QImage at2610 = view.render().copy(box);
    view.gauge.setValue(5230);
    EXPECT_NE(at2610, at5230);
    EXPECT_EQ(view.render().copy(box), at5230);
}

// What a QML document writes in the Accessible attached type wins over the item's own; what it
// leaves out is the item's. A value change tells assistive technology nothing.
std::vector<QAccessible::Event> g_itemEvents;

void recordItemEvent(QAccessibleEvent* event)
{
    if (qobject_cast<gaugectl::GaugeItem*>(event->object()))
        g_itemEvents.push_back(event->type());
}

TEST(GaugeItemInQml, TheDocumentsOwnAccessibleValuesWin)
{
    struct Case {
        const char* what;
        const char* accessible;   // the document's Accessible members
        QAccessible::Role role;
        const char* name;
        const char* description;   // null: the item's own
    };
    const Case cases[] = {
        { "none", "", QAccessible::Dial, "Gauge", nullptr },
        { "a name", "Accessible.name: \"Tachometer\"", QAccessible::Dial, "Tachometer", nullptr },
        { "all three", "Accessible.name: \"Tachometer\"; Accessible.description: \"engine speed\"; "
                       "Accessible.role: Accessible.ProgressBar",
          QAccessible::ProgressBar, "Tachometer", "engine speed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport VorandelGauge\nItem { Accessible.name: \"panel\"; GaugeItem { objectName: \"gauge\"; %1 } }\n")
                              .arg(QLatin1String(c.accessible)).toUtf8(), QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* gauge = root->findChild<gaugectl::GaugeItem*>(QStringLiteral("gauge"));
        ASSERT_NE(gauge, nullptr);
        ASSERT_TRUE(gauge->load(gaugetest::zonedLook()));
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&recordItemEvent);
        g_itemEvents.clear();
        for (const double value : { 61.0, 62.0, 63.0, 64.0 })
            gauge->setValue(value);
        QAccessible::installUpdateHandler(previous);
        EXPECT_TRUE(g_itemEvents.empty()) << g_itemEvents.size() << " events, the first " << int(g_itemEvents.front());

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(gauge);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), QLatin1String(c.name));
        const QString own = gaugectl::accessibleDescription(gaugectl::GaugeItemPrivate::get(*gauge).model);
        EXPECT_TRUE(own.startsWith(QStringLiteral("Needle1 at 64, warning zone;"))) << own.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Description), c.description ? QLatin1String(c.description) : own);
        // The item is among the accessible children of the item it stands in.
        QAccessibleInterface* parent = iface->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->object(), root.get());
        EXPECT_EQ(parent->indexOfChild(iface), 0);
    }
}

// An item made in C++ outside any QML document gets its attached object all the same once
// assistive technology listens, and stands in the tree as a child of its window.
TEST(GaugeItemInQml, AnItemMadeInCppIsAttachedThroughTheLibrarysOwnContext)
{
    gaugetest::OffscreenScene scene(kSize, 1, kBackground);
    auto* gauge = new gaugectl::GaugeItem(scene.root());
    ASSERT_EQ(qmlContext(gauge), nullptr);
    gaugectl::GaugeItemPrivate& d = gaugectl::GaugeItemPrivate::get(*gauge);
    ASSERT_FALSE(QAccessible::isActive());
    EXPECT_EQ(d.accessibleAttached, nullptr) << "attached while nothing listens";
    // Assistive technology starts to listen.
    QAccessible::setActive(true);
    QAccessible::setActive(false);
    QObject* attached = d.accessibleAttached;
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->parent(), gauge);
    EXPECT_EQ(d.attachAccessible(), attached);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(scene.root()->window());
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(gauge);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(window->indexOfChild(iface), 0);
    EXPECT_EQ(iface->parent(), window);
}

TEST(GaugeItemInQml, RelativeLookIsResolvedAgainstTheDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("my looks")));
    writeFile(dir.filePath(QStringLiteral("my looks/dial #1.gauge")), bytesOf(gaugetest::panelState(1000)));
    writeFile(dir.filePath(QStringLiteral("Main.qml")),
              "import VorandelGauge\nGaugeItem { look: \"my looks/dial #1.gauge\"; value: 30 }\n");
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Main.qml"))));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_TRUE(object->property("loaded").toBool()) << object->property("error").toString().toStdString();
    EXPECT_EQ(object->property("look").toString(), QStringLiteral("my looks/dial #1.gauge"));
}

} // namespace
