/*
 * Checks the gauge's Designer plugin from the outside: forms are written as XML text, loaded
 * through QUiLoader, and the gauge found in them is compared with one made directly in code. The
 * fixture writes a look file that differs from the plugin's sample, so a test can tell which of
 * the two is in effect. Comparison goes by the renderer's state and by grabbed images, which must
 * match in every pixel, so both gauges need the same size and a like parent. A failed expectation
 * inside a helper does not end the test, so the tests assert the gauge pointer before they use it.
 */
#include "GaugeWidgetPlugin.h"

#include "gaugectl/core/GaugeWidgetPrivate.h"
#include "gaugectl/format/GaugeStream.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPluginLoader>
#include <QSlider>
#include <QTemporaryDir>
#include <QUiLoader>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using gaugectl::GaugeWidget;

namespace {

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file, so SetUp checks
    // the sample for emptiness before it goes on.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::span<const uint8_t> bytesOf(const QByteArray& data)
{
    // A view, not a copy: the byte array must outlive the span and stay unchanged while the span
    // is used.
    return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

gaugectl::format::GaugeState stateOf(const QByteArray& stream)
{
    // The error is only looked at when the expectation fails, since the message is streamed only
    // then. After a failure an empty state is returned, so the caller runs on and the test is
    // still marked as failed.
    auto read = gaugectl::format::readGaugeState(bytesOf(stream));
    EXPECT_TRUE(read) << read.error().message;
    return read ? std::move(read).value() : gaugectl::format::GaugeState{};
}

// One property of a form's gauge: its name and its value as the form's XML holds it.
struct Property {
    QString name;
    QString xml;
};

Property stringProperty(const QString& name, const QString& value)
{
    // A path may hold characters such as & or <, which would end or break the XML if they were not
    // escaped.
    return {name, QStringLiteral("<string>%1</string>").arg(value.toHtmlEscaped())};
}

Property doubleProperty(const QString& name, double value)
{
    // The values used in these tests have few digits, such as 73.5, so they come through the text
    // unchanged and can be compared for equality afterwards.
    return {name, QStringLiteral("<double>%1</double>").arg(value)};
}

// A form as Designer saves it: a plain widget holding one gauge named "gauge", with the properties
// in the order given.
QByteArray form(const std::vector<Property>& properties)
{
    QString gauge;
    // The order of the vector becomes the order in the XML, which the tests use to choose what is
    // set first. Name and value go in through one arg() call, so a percent sign and digit inside
    // the name cannot be taken for the second placeholder.
    for (const Property& p : properties)
        gauge += QStringLiteral("   <property name=\"%1\">%2</property>\n").arg(p.name, p.xml);
    // The gauge's geometry of 132 by 127 is repeated in directRender(); if one changes without the
    // other, the image comparisons fail on size alone.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Form</class>
 <widget class="QWidget" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>160</height></rect></property>
  <widget class="gaugectl::GaugeWidget" name="gauge">
   <property name="geometry"><rect><x>0</x><y>0</y><width>132</width><height>127</height></rect></property>
%1  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)").arg(gauge).toUtf8();
}

// Each test gets a fresh fixture, and so its own folder and its own look file; nothing written by
// one test is seen by another.
class GaugeWidgetPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // sample and the look file being there.
        ASSERT_TRUE(m_dir.isValid());
        m_sample = readFile(QStringLiteral(GAUGE_DESIGNER_SAMPLE));
        ASSERT_FALSE(m_sample.isEmpty());

        // A look of its own, so that a loaded look is told apart from the plugin's sample: another
        // scale and another face.
        gaugectl::format::GaugeState state = stateOf(m_sample);
        // The payload is a variant, so get_if picks out the layer and the background and passes
        // over the other elements unchanged.
        for (gaugectl::format::Element& element : state.elements) {
            if (auto* layer = std::get_if<gaugectl::format::LayerPayload>(&element.payload))
                layer->maximum = 200;
            if (auto* background = std::get_if<gaugectl::format::BackgroundPayload>(&element.payload))
                background->rim.color1 = 0xff203040;
        }
        // Sealing must follow the edits and precede the writing, because it makes the length and
        // trailer for the state as it then stands.
        gaugectl::format::sealGaugeState(state);
        const std::vector<uint8_t> stream = gaugectl::format::writeGaugeState(state);
        m_lookPath = m_dir.filePath(QStringLiteral("own look.gauge"));
        // The file is closed, and its buffer flushed, when SetUp returns, which is before a test
        // body reads it back.
        QFile file(m_lookPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(stream.data()), static_cast<qint64>(stream.size()));
    }

    // The form built by QUiLoader with only the build's plugin folder to search, and its gauge.
    std::unique_ptr<QWidget> loadForm(const QByteArray& ui, GaugeWidget** gauge)
    {
        QUiLoader loader;
        // Without this a copy of the plugin installed elsewhere could answer in place of the one
        // just built.
        loader.clearPluginPaths();
        loader.addPluginPath(QStringLiteral(GAUGE_DESIGNER_PLUGIN_DIR));
        QBuffer buffer;
        buffer.setData(ui);
        // The form owns the gauge as its child, so the pointer handed out through the parameter is
        // valid only while the caller keeps the returned form. That is why the tests hold on to
        // form_ even where they never read it.
        std::unique_ptr<QWidget> widget(loader.load(&buffer));
        EXPECT_TRUE(widget) << loader.errorString().toStdString();
        // The child is looked up as a plain QWidget first, so that a failed cast can still report
        // which class was created under that name.
        QWidget* child = widget ? widget->findChild<QWidget*>(QStringLiteral("gauge")) : nullptr;
        // Expectations rather than assertions, since a fatal assertion can only be used in a
        // function that returns nothing.
        EXPECT_TRUE(child);
        *gauge = qobject_cast<GaugeWidget*>(child);
        EXPECT_TRUE(*gauge) << (child ? child->metaObject()->className() : "no child");
        return widget;
    }

    // A gauge loaded and set directly, as a program would without a form, in a window as the form's is.
    static QImage directRender(const QByteArray& stream, double value)
    {
        QWidget window;
        // The window takes ownership of the gauge and deletes it on return; the image is made
        // before that.
        auto& gauge = *new GaugeWidget(&window);
        gauge.resize(132, 127);
        EXPECT_TRUE(gauge.load(bytesOf(stream)));
        // The needle is set by its name here, while the forms go through the value property, so
        // equal images show that both ways lead to the same drawing.
        EXPECT_TRUE(gauge.setNeedleValue(QStringLiteral("Needle1"), value));
        return gauge.grab().toImage();
    }

    // The folder and all files in it are removed when the fixture is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_sample;
    QString m_lookPath;
};

TEST_F(GaugeWidgetPluginTest, PluginOffersTheGaugeInItsOwnGroupWithItsIcon)
{
    QPluginLoader plugin(QStringLiteral(GAUGE_DESIGNER_PLUGIN));
    // The cast gives null both when the plugin could not be loaded and when its object does not
    // offer the interface; the loader's error text helps with the first case.
    auto* widget = qobject_cast<QDesignerCustomWidgetInterface*>(plugin.instance());
    ASSERT_TRUE(widget) << plugin.errorString().toStdString();
    EXPECT_EQ(widget->name(), QStringLiteral("gaugectl::GaugeWidget"));
    EXPECT_EQ(widget->group(), QStringLiteral("Vorandel Gauge"));
    EXPECT_EQ(widget->includeFile(), QStringLiteral("gaugectl/core/GaugeWidget.h"));
    EXPECT_FALSE(widget->isContainer());
    EXPECT_TRUE(widget->domXml().contains(QStringLiteral("class=\"gaugectl::GaugeWidget\"")));

    // The icon is the sample gauge as drawn at build time: mostly opaque, not a blank.
    const QImage icon = widget->icon().pixmap(64, 64).toImage();
    ASSERT_FALSE(icon.isNull());
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            opaque += qAlpha(icon.pixel(x, y)) == 255;
    // At 64 by 64 this asks for more than 2048 of the 4096 pixels; the limit follows the image's
    // real size, which need not be the size requested.
    EXPECT_GT(opaque, icon.width() * icon.height() / 2);

    // The first half reads the plugin by its file; this half shows that a form loader finds the
    // class when given just the folder.
    QUiLoader loader;
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(GAUGE_DESIGNER_PLUGIN_DIR));
    EXPECT_TRUE(loader.availableWidgets().contains(QStringLiteral("gaugectl::GaugeWidget")));
}

TEST_F(GaugeWidgetPluginTest, FormLoadsItsLookAndSetsTheValue)
{
    GaugeWidget* gauge = nullptr;
    const auto form_ = loadForm(form({stringProperty("look", m_lookPath), doubleProperty("value", 73.5)}), &gauge);
    ASSERT_TRUE(gauge);
    ASSERT_TRUE(gauge->isLoaded());
    EXPECT_EQ(gauge->look(), m_lookPath);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(*gauge).renderer()->state(), stateOf(readFile(m_lookPath)));
    EXPECT_EQ(gauge->value(), 73.5);
    // Reading by name goes through the meta-object, the same way a form sets the property, and not
    // through the C++ getter.
    EXPECT_EQ(gauge->property("value").toDouble(), 73.5);

    // It draws its gauge, exactly as one set up in code: the face is painted, and the form's value
    // moved the needle.
    const QImage shown = gauge->grab().toImage();
    // This cuts out the middle of the 132 by 127 gauge, 72 by 67 or 4824 pixels, and leaves off
    // the corners, which a round dial need not cover.
    const QImage face = shown.copy(30, 30, 72, 67);
    int painted = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            painted += qAlpha(face.pixel(x, y)) == 255;
    EXPECT_EQ(painted, face.width() * face.height());
    EXPECT_EQ(shown, directRender(readFile(m_lookPath), 73.5));
    // Without this the equality above would also hold for a needle that never moves.
    EXPECT_NE(shown, directRender(readFile(m_lookPath), 0.0));
}

TEST_F(GaugeWidgetPluginTest, ValueGivenBeforeTheLookIsKept)
{
    GaugeWidget* gauge = nullptr;
    // Properties are applied in the order of the XML, so the value arrives while no look is loaded
    // and has to survive the loading that follows.
    const auto form_ = loadForm(form({doubleProperty("value", 41.0), stringProperty("look", m_lookPath)}), &gauge);
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(*gauge).renderer()->state(), stateOf(readFile(m_lookPath)));
    EXPECT_EQ(gauge->grab().toImage(), directRender(readFile(m_lookPath), 41.0));
}

TEST_F(GaugeWidgetPluginTest, LookFromAQtResource)
{
    // The plugin's own sample is a Qt resource once the plugin is loaded.
    const QString resource = QString::fromLatin1(gaugectl::GaugeWidgetPlugin::kSampleLook);
    GaugeWidget* gauge = nullptr;
    const auto form_ = loadForm(form({stringProperty("look", resource), doubleProperty("value", 20.0)}), &gauge);
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->look(), resource);
    // The state must be that of the untouched sample, not the changed look the fixture wrote.
    EXPECT_EQ(gaugectl::GaugeWidgetPrivate::get(*gauge).renderer()->state(), stateOf(m_sample));
    EXPECT_EQ(gauge->value(), 20.0);
}

TEST_F(GaugeWidgetPluginTest, FormWithoutALookShowsThePlainDialAsTheProgramDoes)
{
    GaugeWidget* gauge = nullptr;
    const auto form_ = loadForm(form({doubleProperty("value", 35.0)}), &gauge);
    ASSERT_TRUE(gauge);
    EXPECT_TRUE(gauge->look().isEmpty());
    EXPECT_FALSE(gauge->isLoaded());
    EXPECT_EQ(gauge->sizeHint(), QSize(100, 100));
    // A gauge made in code, without the plugin, draws the same plain dial at the same value.
    QWidget window;
    auto& plain = *new GaugeWidget(&window);
    // The images can only be equal at equal size, so the size is taken from the form's gauge
    // rather than from the size hint.
    plain.resize(gauge->size());
    plain.setValue(35.0);
    EXPECT_EQ(gauge->grab().toImage(), plain.grab().toImage());
    plain.setValue(0.0);
    EXPECT_NE(gauge->grab().toImage(), plain.grab().toImage());   // the value moved the needle
}

TEST_F(GaugeWidgetPluginTest, LookThatCannotBeLoadedIsReportedAndNothingShown)
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.gauge"));
    const QString garbage = m_dir.filePath(QStringLiteral("garbage.gauge"));
    const QString truncated = m_dir.filePath(QStringLiteral("truncated.gauge"));
    // left(700) shortens the sample only as long as it holds more than 700 bytes; a smaller sample
    // would be written whole and then load.
    for (const auto& [path, bytes] : {std::pair{garbage, QByteArray("not a gauge state stream")},
                                      std::pair{truncated, m_sample.left(700)}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The missing path is never written, so the three cases are no file, foreign content and a
    // stream cut short.
    for (const QString& path : {missing, garbage, truncated}) {
        SCOPED_TRACE(path.toStdString());
        GaugeWidget* gauge = nullptr;
        const auto form_ = loadForm(form({stringProperty("look", path), doubleProperty("value", 30.0)}), &gauge);
        ASSERT_TRUE(gauge);
        EXPECT_FALSE(gauge->isLoaded());
        EXPECT_TRUE(gauge->look().isEmpty()) << "the look names what is shown";
        EXPECT_TRUE(gauge->error().startsWith(path + QStringLiteral(": "))) << gauge->error().toStdString();
        // The value belongs to the widget, not to the look, so it is kept when loading fails.
        EXPECT_EQ(gauge->value(), 30.0);
    }
}

TEST_F(GaugeWidgetPluginTest, ValueMovesOnlyANeedleTheLookHas)
{
    // Pairs a needle name given in the form with whether Needle1 is then expected to turn.
    struct Case {
        QString needle;
        bool moves;
    };
    const std::vector<Case> cases = {
        {QString(), true},
        {QStringLiteral("Needle1"), true},
        {QStringLiteral("Cap1"), false},      // an element, but not a needle
        {QStringLiteral("Needle2"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle.toStdString());
        GaugeWidget* gauge = nullptr;
        const auto form_ = loadForm(form({stringProperty("look", m_lookPath), stringProperty("needle", c.needle),
                                          doubleProperty("value", 55.0)}), &gauge);
        ASSERT_TRUE(gauge);
        EXPECT_EQ(gauge->needle(), c.needle);
        EXPECT_EQ(gauge->value(), 55.0);
        // The widget reports 55 in every case, but where the name fits no needle, Needle1 stays at
        // 0 and an error is set.
        EXPECT_EQ(gauge->needleValue(QStringLiteral("Needle1")), c.moves ? 55.0 : 0.0);
        EXPECT_EQ(gauge->error().isEmpty(), c.moves) << gauge->error().toStdString();
    }
}

// A form's connection from a slider, as Designer's signal and slot editor makes it, drives the
// needle.
TEST_F(GaugeWidgetPluginTest, SliderConnectedInTheFormMovesTheNeedle)
{
    // The replacements below match the text of form() exactly, indentation included. If that text
    // changes they do nothing, and the test fails on the missing slider or the unmoved value.
    QByteArray ui = form({stringProperty("look", m_lookPath)});
    ui.replace("  <widget class=\"gaugectl::GaugeWidget\"",
               "  <widget class=\"QSlider\" name=\"slider\"><property name=\"maximum\"><number>100</number></property></widget>\n"
               "  <widget class=\"gaugectl::GaugeWidget\"");
    ui.replace("<connections/>", "<connections><connection><sender>slider</sender><signal>valueChanged(int)</signal>"
                                 "<receiver>gauge</receiver><slot>setValue(int)</slot></connection></connections>");
    GaugeWidget* gauge = nullptr;
    const auto form_ = loadForm(ui, &gauge);
    ASSERT_TRUE(gauge);
    auto* slider = form_->findChild<QSlider*>(QStringLiteral("slider"));
    ASSERT_TRUE(slider);
    // The new value differs from the slider's starting 0 and lies under its maximum of 100, so
    // valueChanged is emitted, and the slot has run by the time this returns.
    slider->setValue(64);
    EXPECT_EQ(gauge->value(), 64.0);
    EXPECT_EQ(gauge->grab().toImage(), directRender(readFile(m_lookPath), 64.0));
}

TEST_F(GaugeWidgetPluginTest, LookAndNeedleAreNamesNotText)
{
    // Designer marks them untranslatable, so that uic sets them as they are.
    QPluginLoader plugin(QStringLiteral(GAUGE_DESIGNER_PLUGIN));
    auto* widget = qobject_cast<QDesignerCustomWidgetInterface*>(plugin.instance());
    ASSERT_TRUE(widget) << plugin.errorString().toStdString();
    const QString xml = widget->domXml();
    // The search is for literal text, so the order of the attributes and the spacing in the
    // plugin's XML matter here.
    for (const char* name : {"look", "needle"}) {
        EXPECT_TRUE(xml.contains(QStringLiteral("<stringpropertyspecification name=\"%1\" notr=\"true\"").arg(QLatin1String(name))))
            << name;
    }
}

} // namespace
