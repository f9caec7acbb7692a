// Zones of a look's range bands: the JSON member read and refused, the zone a value stands in, and
// which entries are announced.

#include "ZoneSupport.h"

#include "gaugectl/core/GaugeLook.h"
#include "gaugectl/core/ZoneWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace gaugetest;
using gaugectl::BandZone;
using gaugectl::ZoneWatch;

namespace {

// Turns JSON into the resolved look that ZoneWatch takes. A look that fails to parse is reported
// as a non-fatal failure and replaced by an empty one, because a function that returns a value
// cannot use ASSERT; the calling test then runs on.
gaugectl::GaugeLook lookOf(const QByteArray& json)
{
    auto look = gaugectl::lookFromJson(json);
    EXPECT_TRUE(look.ok()) << (look.ok() ? "" : look.error().message());
    return look.ok() ? gaugectl::GaugeLook::fromState(look.value().state, look.value().extras) : gaugectl::GaugeLook {};
}

TEST(ZoneJson, ZonesAreReadAndNamedAsBeyondTheStream)
{
    const auto look = gaugectl::lookFromJson(zonedLook());
    ASSERT_TRUE(look.ok()) << look.error().message();
    EXPECT_EQ(look.value().extras.zones.size(), 4u);
    const gaugectl::GaugeLook resolved = gaugectl::GaugeLook::fromState(look.value().state, look.value().extras);
    std::vector<std::string> zoned;
    // The resolved bands stand in the reverse of the order the look lists them, so walking them
    // backwards gives the order of usualZones(). The look's own range has no zone and is skipped.
    for (auto band = resolved.bands.rbegin(); band != resolved.bands.rend(); ++band) {
        if (band->zone)
            zoned.push_back(band->zone->name.toStdString() + "/" + BandZone::severityName(band->zone->severity));
    }
    EXPECT_EQ(zoned, (std::vector<std::string> { "cruise/normal", "warning/warning", "redline/critical", "amber/warning" }));

    // A stream would lose them: each is named.
    const auto stream = gaugectl::jsonToStream(zonedLook());
    ASSERT_FALSE(stream.ok());
    EXPECT_EQ(stream.error().rule, gaugectl::LookJsonRule::NotInStream);
    EXPECT_TRUE(stream.error().path.ends_with(".range.zone")) << stream.error().path;
    size_t named = 0;
    // The error's path can name just one member, so the detail text is searched for the rest. Each
    // search starts one past the last hit, which counts every occurrence once.
    for (size_t at = stream.error().detail.find(".range.zone"); at != std::string::npos; at = stream.error().detail.find(".range.zone", at + 1))
        ++named;
    EXPECT_EQ(named, 4u) << stream.error().detail;
}

TEST(ZoneJson, BadZonesAreRefusedWithThePathAndTheRule)
{
    struct Case {
        const char* what;
        QJsonValue zone;
        gaugectl::LookJsonRule rule;
        const char* pathEnd;
    };
    // Apart from the first, which is no object at all, each case breaks one rule and keeps the
    // rest of the zone valid, so the rule and path reported can come from nothing else.
    const Case cases[] = {
        { "not an object", QJsonValue("redline"), gaugectl::LookJsonRule::WrongType, "zone" },
        { "no name", QJsonObject { { "severity", "warning" } }, gaugectl::LookJsonRule::MissingField, "zone.name" },
        { "a blank name", zone("  ", "warning"), gaugectl::LookJsonRule::InvalidValue, "zone.name" },
        { "a long name", zone("a name longer than thirty-two characters", "warning"), gaugectl::LookJsonRule::OutOfRange, "zone.name" },
        { "a number for a name", QJsonObject { { "name", 3 }, { "severity", "warning" } }, gaugectl::LookJsonRule::WrongType, "zone.name" },
        { "no severity", QJsonObject { { "name", "hot" } }, gaugectl::LookJsonRule::MissingField, "zone.severity" },
        { "no such severity", zone("hot", "fatal"), gaugectl::LookJsonRule::InvalidValue, "zone.severity" },
        { "an unknown member", QJsonObject { { "name", "hot" }, { "severity", "warning" }, { "colour", "red" } },
          gaugectl::LookJsonRule::UnknownField, "zone.colour" },
    };
    for (const Case& c : cases) {
        const auto look = gaugectl::lookFromJson(zonedLook({ { 60, 20, c.zone } }));
        // Fatal, because the lines below read the error, which a look that was accepted does not
        // have.
        ASSERT_FALSE(look.ok()) << c.what;
        EXPECT_EQ(look.error().rule, c.rule) << c.what << ": " << look.error().message();
        EXPECT_TRUE(look.error().path.ends_with(std::string(".range.") + c.pathEnd)) << c.what << ": " << look.error().path;
    }
}

TEST(ZoneWatch, AValueStandsInTheMostSevereZoneThatHoldsIt)
{
    const gaugectl::GaugeLook look = lookOf(zonedLook());
    // Both ends of a band belong to it. So 60 lies in cruise (0 to 60) and in warning (60 to 80),
    // and 80 in warning, amber and redline. 77 lies in warning and in amber (75 to 85), which are
    // equally severe, and the one listed first wins. Past 100, below 0 and for NaN there is no
    // zone.
    const struct {
        double value;
        const char* zone;   // empty: none
    } cases[] = {
        { 0, "cruise" }, { 59.9, "cruise" }, { 60, "warning" },   // an edge shared goes to the more severe
        { 77, "warning" },                                        // of two warnings, the first
        { 80, "redline" }, { 82, "redline" }, { 100, "redline" }, { 100.5, "" }, { -0.5, "" },
        { std::numeric_limits<double>::quiet_NaN(), "" },
    };
    for (const auto& c : cases) {
        const BandZone* zone = ZoneWatch::zoneAt(look, c.value);
        // A null zone is compared as an empty name, which is how the table writes none.
        EXPECT_EQ(zone ? zone->name.toStdString() : std::string(), c.zone) << c.value;
    }
    // A band whose span runs backwards holds the same values.
    const gaugectl::GaugeLook reversed = lookOf(zonedLook({ { 90, -20, zone("dip", "warning") } }));
    // From 90 with a span of -20 the band covers 70 to 90, so 75 is inside and 65 is not.
    ASSERT_NE(ZoneWatch::zoneAt(reversed, 75), nullptr);
    EXPECT_EQ(ZoneWatch::zoneAt(reversed, 65), nullptr);
}

TEST(ZoneWatch, EachChangeIsKeptAndAnEntryAnnouncedOnceWithinTheRepeatTime)
{
    const gaugectl::GaugeLook look = lookOf(zonedLook());
    ZoneWatch watch;
    int64_t now = 0;
    // The watch reads the time from now, so the steps below can jump seconds ahead without
    // waiting.
    watch.setClock([&] { return now; });
    double value = 0;
    // Only the first needle moves. The second stays at 0, in cruise, and so adds no change to the
    // steps below until the zones are taken away at the end.
    const auto at = [&](size_t index) { return index == 0 ? value : 0.0; };

    // A new look sets each needle's zone without a word to assistive technology.
    watch.update(&look, at, false);
    std::vector<ZoneWatch::Change> changes = watch.takeChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].needle, QStringLiteral("Needle1"));
    EXPECT_EQ(changes[0].zone.name, QStringLiteral("cruise"));
    EXPECT_FALSE(changes[0].announce || changes[1].announce);

    // The repeat time runs for each zone by itself: redline is announced at 400 although warning
    // was at 200. At 10170 redline is 9.77 s from its announcement and at 10190 warning is 9.99 s
    // from its own, so both stay silent. The step at 20300 comes 19.9 s after redline was
    // announced and 10.13 s after it was last entered. At 79 and 85 amber holds the value too, but
    // warning is listed before it and redline is more severe.
    const struct {
        int64_t ms;
        double value;
        const char* zone;   // the change, or nullptr for none; "" for leaving every zone
        bool announced;
    } steps[] = {
        { 100, 30, nullptr, false },          // the same zone
        { 200, 65, "warning", true },
        { 300, 70, nullptr, false },
        { 400, 85, "redline", true },
        { 500, 79, "warning", false },        // back and forth across the edge: said once each
        { 600, 81, "redline", false },
        { 700, 79, "warning", false },
        { 800, 50, "cruise", false },         // a normal zone is never announced
        { 10150, 65, "warning", false },      // 9.95 s after warning was last announced
        { 10160, 66, nullptr, false },
        { 10170, 85, "redline", false },
        { 10190, 79, "warning", false },
        { 20300, 81, "redline", true },       // 10 s on: a new entry
        { 20400, 120, "", false },            // beyond every zone
        { 20500, 120, nullptr, false },
    };
    for (const auto& s : steps) {
        // The time and the value are set before update, which reads both through the lambdas
        // above.
        now = s.ms;
        value = s.value;
        watch.update(&look, at, true);
        changes = watch.takeChanges();
        SCOPED_TRACE(std::to_string(s.ms) + " ms at " + std::to_string(s.value));
        // A null pointer means that no change is expected, while an empty string expects one whose
        // zone has no name; the two must not be merged.
        if (!s.zone) {
            EXPECT_TRUE(changes.empty());
            continue;
        }
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].needle, QStringLiteral("Needle1"));
        EXPECT_EQ(changes[0].zone.name, QString::fromLatin1(s.zone));
        EXPECT_EQ(changes[0].announce, s.announced);
        // The watch's standing zone has to agree with the change just taken. With no zone the null
        // QString compares equal to the empty one.
        EXPECT_EQ(watch.zoneOf("Needle1") ? watch.zoneOf("Needle1")->name : QString(), QString::fromLatin1(s.zone));
    }

    // A look without zones takes every needle out of its zone.
    value = 90;
    // The needle was beyond every zone, so 90 puts it back into redline. Taking that change here
    // leaves only those of the plain look for the check below: Needle1 leaving redline and Needle2
    // leaving cruise.
    watch.update(&look, at, true);
    ASSERT_EQ(watch.takeChanges().size(), 1u);
    const gaugectl::GaugeLook plain = lookOf(gaugectl::gaugeStateToJson(twoNeedleState()));
    watch.update(&plain, at, true);
    changes = watch.takeChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].zone.name.isEmpty() && changes[1].zone.name.isEmpty());
    EXPECT_EQ(watch.zoneOf("Needle1"), nullptr);
}

} // namespace
