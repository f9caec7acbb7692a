// What a JSON look says beyond its stream: scale mappings and label texts, read, refused, drawn.

#include "TestSupport.h"

#include "gaugectl/core/GaugeGeometry.h"
#include "gaugectl/core/GaugeRenderer.h"
#include "gaugectl/core/LookExtras.h"
#include "gaugectl/core/LookJson.h"
#include "gaugectl/format/GaugeStream.h"
#include "TestLooks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using gaugectl::GaugeGeometry;
using gaugectl::LookJsonRule;
using gaugectl::ScaleMapping;

namespace {

// A layer with just the members the geometry tests set. The angle checks below count on its start
// of 30 and sweep of 300, so changing either here means changing the expected angles too.
gaugectl::format::LayerPayload layer(double minimum, double maximum, uint32_t majors)
{
    gaugectl::format::LayerPayload l;
    l.width = 100;
    l.height = 100;
    l.startAngle = 30;
    l.sweep = 300;
    l.minimum = minimum;
    l.maximum = maximum;
    l.majorCount = majors;
    return l;
}

// The points matter to a table mapping; the other kinds are made with none.
ScaleMapping mapping(ScaleMapping::Kind kind, std::vector<ScaleMapping::Point> points = {})
{
    ScaleMapping m;
    m.kind = kind;
    m.points = std::move(points);
    return m;
}

// Test look 1000 (a full dial, 0 to 100, 11 majors) as JSON, with members added to its layer's and
// its labels' objects.
QByteArray lookWith(const QJsonObject& layerMembers, const QJsonObject& labelsMembers)
{
    // Goes through the JSON writer, so the tests start from a look the reader accepts and each
    // case changes no more than the members it names.
    QJsonObject look = QJsonDocument::fromJson(gaugectl::gaugeStateToJson(gaugetest::testLook(0))).object();
    QJsonArray elements = look.value("elements").toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        QJsonObject element = elements.at(i).toObject();
        for (const auto& [key, members] : { std::pair { QStringLiteral("layer"), layerMembers },
                                            std::pair { QStringLiteral("labels"), labelsMembers } }) {
            // Elements without a layer or labels object pass through unchanged.
            if (!element.contains(key))
                continue;
            QJsonObject payload = element.value(key).toObject();
            // insert() replaces a member that is already there, so a case can override the look's
            // own minimum or maximum as well as add new members.
            for (auto it = members.begin(); it != members.end(); ++it)
                payload.insert(it.key(), it.value());
            // Qt's JSON values are copies, so the changed payload has to be put back into its
            // element, the element into the array and the array into the look. Leave one out and
            // the members would silently not arrive.
            element.insert(key, payload);
        }
        elements[i] = element;
    }
    look.insert("elements", elements);
    return QJsonDocument(look).toJson();
}

// Uses EXPECT because ASSERT needs a function that returns void. A look that fails to read marks
// the test as failed and comes back empty, so the caller goes on without touching a missing value.
gaugectl::JsonLook readLook(const QByteArray& json)
{
    auto look = gaugectl::lookFromJson(json);
    EXPECT_TRUE(look.ok()) << (look.ok() ? "" : look.error().message());
    return look.ok() ? std::move(look).value() : gaugectl::JsonLook {};
}

// Asks the renderer for its placements instead of reading pixels, so the texts are those it would
// print at this size, in the order it places them.
std::vector<QString> labelTexts(const gaugectl::JsonLook& look)
{
    const gaugectl::GaugeRenderer renderer(look.state, look.extras);
    std::vector<QString> texts;
    for (const gaugectl::LabelPlacement& p : renderer.labelPlacements(gaugetest::kGaugeSize, 1.0))
        texts.push_back(p.text);
    return texts;
}

// The needle alone, without face or labels, so two looks with different print can be compared by
// where their needles stand.
QImage needleImage(const gaugectl::GaugeRenderer& renderer, double value)
{
    return gaugetest::renderImage(gaugetest::kGaugeSize, 1.0,
                                  [&](QPainter& p) { renderer.paintNeedle(p, gaugetest::kGaugeSize, value); });
}

} // namespace

// Each mapping puts values at their fraction of the sweep (start 30, sweep 300), and its major
// marks at equal angles show the values found there.
TEST(ScaleMapping, ValuesStandAtTheirFractionOfTheSweepAndMajorsAtEqualAngles)
{
    using Kind = ScaleMapping::Kind;
    // Bends the scale at 10: the first tenth of the range takes half the sweep. Thus 55, halfway
    // from 10 to 100, stands at 0.5 + 0.25 = 0.75, and 190, as far past 100 as 100 is past 10,
    // carries the last slope on to 1.5.
    const ScaleMapping table = mapping(Kind::Table, { { 0, 0 }, { 10, 0.5 }, { 100, 1 } });
    // The fractions can be worked out by hand. 1 to 1000 spans three decades, so 10 is one third
    // along; 0.01 to 100 spans four, so 1 is in the middle; the square root of 25 is half that of
    // 100. Zero has no logarithm and is expected at the start.
    const struct Case {
        const char* name;
        ScaleMapping scale;
        double minimum, maximum;
        double value, fraction;
    } cases[] = {
        { "log: 10 of 1..1000 at a third", mapping(Kind::Logarithmic), 1, 1000, 10, 1.0 / 3 },
        { "log: 100 of 1..1000 at two thirds", mapping(Kind::Logarithmic), 1, 1000, 100, 2.0 / 3 },
        { "log: a range not from 1", mapping(Kind::Logarithmic), 0.01, 100, 1, 0.5 },
        { "log: zero stands at the start", mapping(Kind::Logarithmic), 1, 1000, 0, 0 },
        { "sqrt: 25 of 0..100 at half", mapping(Kind::SquareRoot), 0, 100, 25, 0.5 },
        { "sqrt: the maximum at the end", mapping(Kind::SquareRoot), 0, 100, 100, 1 },
        { "table: on a point", table, 0, 100, 10, 0.5 },
        { "table: between points", table, 0, 100, 55, 0.75 },
        { "table: beyond the last point", table, 0, 100, 190, 1.5 },
        { "linear", mapping(Kind::Linear), 0, 100, 25, 0.25 },
    };
    for (const Case& c : cases) {
        const GaugeGeometry g(layer(c.minimum, c.maximum, 4), QSizeF(132, 127), c.scale);
        // A third of the sweep, for instance, is 30 + 100 = 130 degrees.
        EXPECT_NEAR(g.angleOf(c.value), 30 + 300 * c.fraction, 1e-9) << c.name;
        // Goes from a fraction to a value and back. For the square root 0.4 becomes 16 and for the
        // table it becomes 8, and both have to return to 0.4. An inverse that drifted from its
        // mapping would print labels that disagree with the needle.
        EXPECT_NEAR(c.scale.fractionOf(c.scale.valueAt(0.4, c.minimum, c.maximum), c.minimum, c.maximum), 0.4, 1e-12)
            << c.name << ": valueAt is fractionOf's inverse";
    }

    // Four majors divide the sweep into thirds, which on three decades are whole powers of ten.
    // The tolerance below grows with the value, since an absolute one fit for 1 would be too
    // strict at 1000.
    const GaugeGeometry decades(layer(1, 1000, 4), QSizeF(132, 127), mapping(Kind::Logarithmic));
    const double expected[] = { 1, 10, 100, 1000 };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(decades.majorValue(i), expected[i], 1e-9 * expected[i]) << i;
}

// Checks both uses of a mapping, the label texts and the needle's angle. If just one of them
// followed it, the needle would point at the wrong number.
TEST(LookExtras, ALogScaleLabelsItsDecadesAndTurnsTheNeedleThroughTheMapping)
{
    // The range is changed together with the mapping because the look starts at 0, which a
    // logarithmic scale refuses. Four majors put one on each decade.
    QJsonObject layerMembers { { "minimum", 1 }, { "maximum", 1000 }, { "majorMarks", 4 },
                               { "scale", QJsonObject { { "mapping", "logarithmic" } } } };
    const gaugectl::JsonLook log = readLook(lookWith(layerMembers, {}));
    EXPECT_EQ(labelTexts(log), (std::vector<QString> { "1", "10", "100", "1000" }));

    // The needle at 10 on the decades stands where a linear scale of the same range puts a third.
    layerMembers.remove("scale");
    // The same look and range with no scale member, which gives the linear scale to compare with.
    const gaugectl::JsonLook linear = readLook(lookWith(layerMembers, {}));
    const gaugectl::GaugeRenderer logRenderer(log.state, log.extras), linearRenderer(linear.state, linear.extras);
    gaugetest::ensureApplication();
    const QImage at10 = needleImage(logRenderer, 10);
    // A third of the way from 1 to 1000 is 1 + 333 = 334 on the linear scale, the angle at which
    // 10 stands on the logarithmic one. A small difference is allowed for rounding in the drawing.
    EXPECT_LT(gaugetest::differingFraction(at10, needleImage(linearRenderer, 1 + 999.0 / 3), 8), 0.001);
    // The counter-check: 10 on the linear scale is 9 / 999, not quite one hundredth of the sweep,
    // so the needles must stand clearly apart. Without it, two blank images would pass the line
    // above.
    EXPECT_GT(gaugetest::differingFraction(at10, needleImage(linearRenderer, 10), 8), 0.01);
}

// Each set of members of the labels, and the texts the look then shows at majors 0, 10 .. 100.
TEST(LookExtras, LabelsAreWrittenAsTheirMembersSay)
{
    // Each case starts from plain labels 0, 10, 20. Dividing by 4 turns 10 into 2.5, which the
    // German locale writes with a comma, and decimals keeps the zero in "0,0". In the last case 10
    // has no text of its own and falls back to its number.
    const struct Case {
        const char* name;
        QJsonObject members;
        std::vector<QString> first;   // the first labels shown
    } cases[] = {
        { "plain numbers without members", {}, { "0", "10", "20" } },
        { "prefix and suffix", { { "prefix", "~" }, { "suffix", " rpm" } }, { "~0 rpm", "~10 rpm", "~20 rpm" } },
        { "divided", { { "divide", 10 } }, { "0", "1", "2" } },
        { "decimals in the locale's digits", { { "divide", 4 }, { "decimals", 1 }, { "locale", "de_DE" } },
          { "0,0", "2,5", "5,0" } },
        { "custom texts by value", { { "texts", QJsonArray { QJsonObject { { "value", 0 }, { "text", "E" } },
                                                              QJsonObject { { "value", 20 }, { "text", "½" } } } } },
          { "E", "10", "½" } },
    };
    for (const Case& c : cases) {
        const std::vector<QString> texts = labelTexts(readLook(lookWith({}, c.members)));
        // Stops the test if there are too few labels, because the range taken below would run past
        // the end of texts.
        ASSERT_GE(texts.size(), c.first.size()) << c.name;
        EXPECT_EQ(std::vector<QString>(texts.begin(), texts.begin() + qsizetype(c.first.size())), c.first) << c.name;
    }
}

// Shows that the extras reach the painted image and not just the placements the other tests read.
TEST(LookExtras, ASuffixIsDrawn)
{
    gaugetest::ensureApplication();
    const gaugectl::JsonLook plain = readLook(lookWith({}, {}));
    const gaugectl::JsonLook withSuffix = readLook(lookWith({}, { { "suffix", "%" } }));
    // Drawn from the state alone, which is enough here as the plain look adds no members. Both
    // images show the value 0, so the needle adds nothing to the difference.
    const QImage a = gaugetest::renderGauge(plain.state, gaugetest::kGaugeSize, 1.0, 0);
    const QImage b = gaugetest::renderImage(gaugetest::kGaugeSize, 1.0, [&](QPainter& p) {
        gaugectl::GaugeRenderer(withSuffix.state, withSuffix.extras).paint(p, gaugetest::kGaugeSize, 0);
    });
    // The longer labels change the face's print, and only the print.
    EXPECT_GT(gaugetest::differingFraction(a, b, 32), 0.005);
    // The upper bound catches a suffix that upsets the rest of the drawing, for example by moving
    // or hiding the dial.
    EXPECT_LT(gaugetest::differingFraction(a, b, 32), 0.2);
}

// Mappings and texts the reader refuses, each with the path of the value and the rule.
TEST(LookExtras, BadMembersAreRefusedWithThePathAndTheRule)
{
    // Layer members for a table mapping with the given points, so a case spells out just the
    // points it is about.
    const auto table = [](QJsonArray points) {
        return QJsonObject { { "scale", QJsonObject { { "mapping", "table" }, { "points", points } } } };
    };
    const auto point = [](double value, double fraction) {
        return QJsonObject { { "value", value }, { "fraction", fraction } };
    };
    // The layer is element 1 of the look made by lookWith() and the labels are element 5. The
    // expected paths depend on that order, so another base look would need other indices.
    const std::string layerPath = "elements[1].layer";
    // Each case breaks one rule. The first keeps the look's minimum of 0, the second moves it to
    // -1 and expects the range in the message. A point that falls back, 40 after 50 or 0.7 after
    // 0.8, is reported at the later point. Points beside a linear mapping are refused even when
    // empty, and a suffix of 40 characters exceeds the 32 named in the detail.
    const struct Case {
        QJsonObject layer, labels;
        LookJsonRule rule;
        std::string path;
        std::string detail;   // a part of it
    } cases[] = {
        { { { "scale", QJsonObject { { "mapping", "logarithmic" } } } }, {}, LookJsonRule::InvalidValue,
          layerPath + ".scale.mapping", "above 0" },
        { { { "minimum", -1 }, { "scale", QJsonObject { { "mapping", "logarithmic" } } } }, {},
          LookJsonRule::InvalidValue, layerPath + ".scale.mapping", "from -1 to 100" },
        { { { "scale", QJsonObject { { "mapping", "cubic" } } } }, {}, LookJsonRule::InvalidValue,
          layerPath + ".scale.mapping", "none of" },
        { table({ point(0, 0) }), {}, LookJsonRule::InvalidValue, layerPath + ".scale.points", "at least two" },
        { table({ point(0, 0), point(50, 0.8), point(40, 1) }), {}, LookJsonRule::InvalidValue,
          layerPath + ".scale.points[2].value", "rise" },
        { table({ point(0, 0), point(50, 0.8), point(60, 0.7) }), {}, LookJsonRule::InvalidValue,
          layerPath + ".scale.points[2].fraction", "rise" },
        { table({ point(0, 0), point(50, 1.5) }), {}, LookJsonRule::OutOfRange,
          layerPath + ".scale.points[1].fraction", "0 to 1" },
        { { { "scale", QJsonObject { { "mapping", "table" } } } }, {}, LookJsonRule::MissingField,
          layerPath + ".scale.points", "points" },
        { { { "scale", QJsonObject { { "mapping", "linear" }, { "points", QJsonArray {} } } } }, {},
          LookJsonRule::InvalidValue, layerPath + ".scale.points", "table" },
        { {}, { { "divide", 0 } }, LookJsonRule::OutOfRange, "elements[5].labels.divide", "other than 0" },
        { {}, { { "locale", "xx_nowhere" } }, LookJsonRule::InvalidValue, "elements[5].labels.locale", "locale" },
        { {}, { { "suffix", 5 } }, LookJsonRule::WrongType, "elements[5].labels.suffix", "a string" },
        { {}, { { "suffix", QString(40, QLatin1Char('x')) } }, LookJsonRule::OutOfRange, "elements[5].labels.suffix",
          "32" },
        { {}, { { "texts", QJsonArray { QJsonObject { { "value", 0 } } } } }, LookJsonRule::MissingField,
          "elements[5].labels.texts[0].text", "required" },
    };
    for (const Case& c : cases) {
        const auto read = gaugectl::lookFromJson(lookWith(c.layer, c.labels));
        // The checks below read the error, which is there only when reading failed, so the test
        // has to stop here otherwise.
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error().rule, c.rule) << read.error().message();
        EXPECT_EQ(read.error().path, c.path) << read.error().message();
        // Looks for a fragment, so the message can be reworded as long as it still names what
        // matters.
        EXPECT_NE(read.error().detail.find(c.detail), std::string::npos) << read.error().message();
    }
}

// A stream cannot hold the members: making one refuses, naming each; the test looks have none.
TEST(LookExtras, AStreamIsNotMadeOfALookWithMembersBeyondIt)
{
    // Members on two different elements, and two on the same one, so the refusal has to gather
    // them over the whole look and not stop at the first.
    const QByteArray json = lookWith({ { "scale", QJsonObject { { "mapping", "squareRoot" } } } },
                                     { { "suffix", "%" }, { "divide", 10 } });
    const auto look = gaugectl::lookFromJson(json);
    ASSERT_TRUE(look.ok());
    // The reader accepts the look and notes where each extra member stood. The order is the
    // reader's own: suffix comes before divide, although Qt's JSON object keeps its keys sorted.
    EXPECT_EQ(look.value().extras.members,
              (std::vector<std::string> { "elements[1].layer.scale", "elements[5].labels.suffix",
                                          "elements[5].labels.divide" }));
    const auto stream = gaugectl::jsonToStream(json);
    ASSERT_FALSE(stream.ok());
    EXPECT_EQ(stream.error().rule, LookJsonRule::NotInStream);
    // The error has one path, that of the first member; the detail has to list all three, so a
    // user can remove them in one go.
    EXPECT_EQ(stream.error().path, "elements[1].layer.scale");
    for (const char* member : { "elements[1].layer.scale", "elements[5].labels.suffix", "elements[5].labels.divide" })
        EXPECT_NE(stream.error().detail.find(member), std::string::npos) << stream.error().message();

    // The other direction: looks without such members must report no extras and come back from
    // JSON to exactly the bytes of their stream. A default wrongly noted as an extra would make
    // ordinary looks impossible to convert.
    for (int i = 0; i < gaugetest::kLookCount; ++i) {
        const auto plain = gaugectl::lookFromJson(gaugectl::gaugeStateToJson(gaugetest::testLook(i)));
        ASSERT_TRUE(plain.ok()) << i;
        EXPECT_TRUE(plain.value().extras.empty()) << i;
        EXPECT_EQ(gaugectl::format::writeGaugeState(plain.value().state), gaugetest::testLookStream(i)) << i;
    }
}

// The instrument samples read as their instruments: the tachometer in thousands with a readout in
// rpm, a damped needle and a peak marker; the sound-level meter in decibels on its decades, with
// a peak; the fuel gauge from E through ½ to F.
TEST(LookExtras, InstrumentSamplesReadAsTheirInstruments)
{
    // The label lists are complete here, unlike the first few compared above, so a label dropped
    // for lack of room fails too. In the sound-level sample just the last label carries the unit.
    const struct Sample {
        const char* name;
        std::vector<QString> labels;
        bool movesAndHolds;
        const char* readout;   // at 5230, where the sample has one
    } samples[] = {
        { "tachometer", { "0", "1", "2", "3", "4", "5", "6", "7", "8" }, true, "5230 rpm" },
        { "sound-level", { "40", "60", "80", "100", "120 dB" }, true, nullptr },
        { "fuel", { "E", "½", "F" }, false, nullptr },
    };
    for (const Sample& s : samples) {
        // GAUGE_SAMPLE_DIR has to be a string literal set by the build, since it is joined with
        // the rest of the path at compile time.
        const auto look = gaugectl::readLook(QStringLiteral(GAUGE_SAMPLE_DIR "/%1.json").arg(QLatin1String(s.name)));
        ASSERT_TRUE(look.ok()) << s.name << ": " << look.error().message();
        const gaugectl::LookExtras& extras = look.value().extras;
        EXPECT_EQ(labelTexts(look.value()), s.labels) << s.name;
        // True only if the look has both a motion and a follow entry; a sample that lost one of
        // the two would fail.
        EXPECT_EQ(!extras.motions.empty() && !extras.follows.empty(), s.movesAndHolds) << s.name;
        for (const auto& [index, follow] : extras.follows)
            EXPECT_EQ(follow.hold, gaugectl::NeedleFollow::Hold::Peak) << s.name;
        // Has to be an ASSERT, because the readout is dereferenced below whenever the sample
        // expects one. For the other samples it checks that there is none.
        ASSERT_EQ(extras.readout.has_value(), s.readout != nullptr) << s.name;
        if (s.readout) {
            // The readout shows the value itself: 5230 stays 5230 although the dial's labels count
            // in thousands, so the labels' divisor must not leak into it.
            EXPECT_EQ(extras.readout->format(5230), QString::fromUtf8(s.readout)) << s.name;
        }
    }
}
