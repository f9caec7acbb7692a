/*
 * Turns a look between JSON text, a byte stream and a GaugeState in memory, with LookExtras
 * holding what the JSON says beyond the stream. The same tables of fields drive writing and
 * reading, so both directions agree on keys. A read from JSON passes through the parser, a scan of
 * the raw text, the field readers, checks across elements and a trial write and read of the
 * stream. The readers share one ReadContext, whose error ends the read without a look. Functions
 * that yield a stream or a bare state refuse a look with extras; lookFromJson and readLook keep
 * them.
 */
#include "gaugectl/core/LookJson.h"

#include "gaugectl/core/JsonCodec.h"
#include "gaugectl/format/BoundedFile.h"
#include "gaugectl/format/GaugeBuilder.h"
#include "gaugectl/format/GaugeFields.h"
#include "gaugectl/format/GaugeStream.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

namespace gaugectl {

namespace {

using namespace json;
using gaugectl::format::FieldForm;

// The messages that mention 64 MiB spell the size out as text, so they have to change together
// with this limit.
constexpr qsizetype kMaxLookFileSize = qsizetype(gaugectl::format::kMaxFileSize);

// ---- The fields, for both directions -----------------------------------------------------------
// Io is JsonOut with a const owner or JsonIn with a mutable one; both walk the same table of fields.

template <typename Owner>
gaugectl::format::FieldRef fieldRef(const gaugectl::format::Field<Owner>& f, Owner& owner)
{
    return f.ref(owner);
}

// Chosen for a const owner: the overload above then cannot deduce one Owner from both arguments.
// For a mutable owner both fit, and the one above wins because it adds no const.
template <typename Owner>
gaugectl::format::ConstFieldRef fieldRef(const gaugectl::format::Field<Owner>& f, const Owner& owner)
{
    return f.cref(owner);
}

// O is deduced apart from Owner, so that it can be the const form of it. That keeps one function
// for writing, from a const owner, and for reading, into a mutable one.
template <typename Io, typename Owner, typename O>
void oneField(Io& io, const gaugectl::format::Field<Owner>& f, O& owner)
{
    // The reference to a field is a variant of pointers, and the type behind the pointer picks the
    // call on io. The const is stripped first, so the pointers of a const owner take the same
    // branches as those of a mutable one.
    std::visit(
        [&](auto target) {
            using T = std::remove_const_t<std::remove_pointer_t<decltype(target)>>;
            if constexpr (std::is_same_v<T, uint32_t>) {
                // A uint32_t stands for several forms, so here the type alone does not decide and
                // the field's form does. f.choices is dereferenced for a Choice only, so a field
                // of that form must have its choices set.
                switch (f.form) {
                case FieldForm::Colour: return io.colour(f.key, *target);
                case FieldForm::Flag: return io.flag(f.key, *target);
                case FieldForm::Choice: return io.choice(f.key, *f.choices, *target);
                // A field with a usual value goes through u32Or, which is handed that value as
                // well; without one the plain u32 is used.
                default: return f.hasUsual ? io.u32Or(f.key, *target, f.usual) : io.u32(f.key, *target);
                }
            } else if constexpr (std::is_same_v<T, float>) {
                io.f32(f.key, *target);
            } else if constexpr (std::is_same_v<T, double>) {
                io.f64(f.key, *target);
            } else if constexpr (std::is_same_v<T, std::string>) {
                io.text(f.key, *target);
            } else {
                // What is none of the four types above lands here, and bytesOr gets the pointer
                // itself instead of the value. A new alternative in the field variant would also
                // end up here unless it is given a branch of its own.
                io.bytesOr(f.key, target);
            }
        },
        fieldRef(f, owner));
}

// The fields of a table that the JSON form holds, each run of one group as an object of its own.
template <typename Io, typename Owner, typename O>
void tableFields(Io& io, std::span<const gaugectl::format::Field<Owner>> table, O& owner)
{
    // The step forward is i = end at the bottom, since one pass may take several fields. With the
    // groups "", "a", "a", "" the runs are field 0, fields 1 to 2, and field 3.
    for (size_t i = 0; i < table.size();) {
        const std::string_view group = table[i].group;
        size_t end = i + 1;
        // Only neighbours are joined, so the fields of one group must stand side by side in the
        // table; apart, they would open the same group twice. An ungrouped field is a run of one.
        while (!group.empty() && end < table.size() && table[end].group == group)
            ++end;
        const auto run = table.subspan(i, end - i);
        // Takes the io to work on as a parameter, because within a group that is the group's own
        // object and not the outer io.
        const auto fields = [&](Io& into) {
            for (const auto& f : run) {
                if (f.form == FieldForm::Derived)
                    continue;
                // The calls inside exist on the reading side, so the branch must be discarded at
                // compile time when Io is JsonOut.
                if constexpr (std::is_same_v<Io, JsonIn>) {
                    // The older key has to be made known before oneField below looks the field up.
                    if (!f.oldKey.empty())
                        into.acceptOldKey(f.key, f.oldKey);
                    // Only an element's payload holds colours, and a palette colour is kept by
                    // its element's index and its place in the payload's table.
                    if (std::is_same_v<Owner, gaugectl::format::Payload> && f.form == FieldForm::Colour) {
                        // paletteColour gets the field's number within the whole table, not within
                        // the run: f refers into table itself, so if a run starts at 3, its second
                        // field gives 4. Where it returns true the colour is dealt with, and
                        // oneField must not read the same key again.
                        const gaugectl::format::FieldRef ref = f.ref(owner);
                        uint32_t* const* colour = std::get_if<uint32_t*>(&ref);
                        if (colour && into.paletteColour(f.key, size_t(&f - table.data()), **colour))
                            continue;
                    }
                }
                oneField(into, f, owner);
            }
        };
        // Without a group name the fields stand directly in the object that io already has open.
        if (group.empty())
            fields(io);
        else
            io.group(group, fields);
        i = end;
    }
}

// ---- Members beyond the stream ----------------------------------------------------------------
// Optional members of the layer's and the labels' objects that no stream holds. Each one given is
// named in extras.members, so that a conversion to a stream can say what it would lose.

// No loop or text a look drives grows with what it asks for beyond these.
constexpr qsizetype kMostTablePoints = 256;
// Caps the entries of "texts" in a label's or the readout's members; arrayOf applies it before the
// entries are read.
constexpr qsizetype kMostCustomTexts = 256;
// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic plane
// uses up two of the 32.
constexpr qsizetype kLongestLabelText = 32;

// The path is recorded as soon as the member is present, before its value is checked. An absent
// member leaves no trace in extras, which is what lets a plain look convert to a stream.
std::optional<QJsonValue> takeMember(JsonIn& io, std::string_view key, LookExtras& extras)
{
    auto value = io.takeOptional(key);
    if (value)
        extras.members.push_back(io.pathOf(key));
    return value;
}

// An empty result means that the failure has been recorded in cx already, so callers just return.
// The size is tested before a loop over the entries can start.
std::optional<QJsonArray> arrayOf(ReadContext& cx, const QJsonValue& value, const std::string& path, qsizetype most)
{
    if (!value.isArray()) {
        wrongType(cx, path, value, "an array");
        return std::nullopt;
    }
    if (value.toArray().size() > most) {
        cx.fail(LookJsonRule::OutOfRange, path, "at most " + std::to_string(most) + " entries");
        return std::nullopt;
    }
    return value.toArray();
}

// On failure out keeps what it had. The returns hand back the void result of the failing call,
// which merely ends the function early.
void readLabelString(ReadContext& cx, const QJsonValue& value, const std::string& path, QString& out)
{
    if (!value.isString())
        return wrongType(cx, path, value, "a string");
    if (value.toString().size() > kLongestLabelText)
        return cx.fail(LookJsonRule::OutOfRange, path, "at most " + std::to_string(kLongestLabelText) + " characters");
    out = value.toString();
}

// The object given as the optional member key, to be read; none where it is absent or no object.
std::optional<JsonIn> memberObject(JsonIn& io, std::string_view key, LookExtras& extras)
{
    // An absent member and one of the wrong type both give an empty result, and only the second
    // records an error. Callers can therefore return in either case and leave it to cx to tell
    // them apart.
    const auto value = takeMember(io, key, extras);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        wrongType(io.context(), io.pathOf(key), *value, "an object");
        return std::nullopt;
    }
    // The new reader shares the caller's context and starts from the member's full path, so
    // failures inside it name the place from the top of the look.
    return JsonIn(io.context(), value->toObject(), io.pathOf(key));
}

// Has to run after the layer's own fields are read, because the check at the end uses the layer's
// minimum and maximum. The mapping is built in a local and stored only once no error is left.
void readScale(JsonIn& io, const gaugectl::format::LayerPayload& layer, LookExtras& extras, size_t index)
{
    auto member = memberObject(io, "scale", extras);
    if (!member)
        return;
    JsonIn& in = *member;
    ReadContext& cx = in.context();
    ScaleMapping scale;
    if (const auto mapping = in.take("mapping")) {
        // A value that is no string gives an empty name here and so matches none of the four; the
        // type is asked about only after them, to choose the right failure.
        const QString name = mapping->toString();
        if (name == QLatin1String("linear"))
            scale.kind = ScaleMapping::Kind::Linear;
        else if (name == QLatin1String("logarithmic"))
            scale.kind = ScaleMapping::Kind::Logarithmic;
        else if (name == QLatin1String("squareRoot"))
            scale.kind = ScaleMapping::Kind::SquareRoot;
        else if (name == QLatin1String("table"))
            scale.kind = ScaleMapping::Kind::Table;
        else if (!mapping->isString())
            return wrongType(cx, in.pathOf("mapping"), *mapping, "a string");
        else
            return cx.fail(LookJsonRule::InvalidValue, in.pathOf("mapping"),
                           "\"" + name.toStdString() + "\" is none of linear, logarithmic, squareRoot, table");
    }
    // Points and the table mapping require each other: points with another mapping and a table
    // without points are both refused.
    const auto points = in.takeOptional("points");
    if (points && scale.kind != ScaleMapping::Kind::Table)
        return cx.fail(LookJsonRule::InvalidValue, in.pathOf("points"), "points belong to a table mapping only");
    if (!points && scale.kind == ScaleMapping::Kind::Table)
        return cx.fail(LookJsonRule::MissingField, in.pathOf("points"), "a table mapping needs its points");
    if (points) {
        const std::string pointsPath = in.pathOf("points");
        const auto array = arrayOf(cx, *points, pointsPath, kMostTablePoints);
        if (!array)
            return;
        // Two points are the least that span a stretch; an empty or single-entry array is refused
        // before the loop.
        if (array->size() < 2)
            return cx.fail(LookJsonRule::InvalidValue, pointsPath, "a table needs at least two points");
        for (qsizetype i = 0; i < array->size() && !cx.error; ++i) {
            const std::string at = pointsPath + "[" + std::to_string(i) + "]";
            if (!array->at(i).isObject())
                return wrongType(cx, at, array->at(i), "an object");
            JsonIn point(cx, array->at(i).toObject(), at);
            // Each point is read and finished as an object of its own, and an error stops the
            // function before the half-read numbers are compared.
            ScaleMapping::Point p;
            point.f64("value", p.value);
            point.f64("fraction", p.fraction);
            point.finish();
            if (cx.error)
                return;
            // Written as a negated range, so that a NaN, for which each comparison is false, is
            // refused too. The rising tests below use the same form.
            if (!(p.fraction >= 0 && p.fraction <= 1))
                return cx.fail(LookJsonRule::OutOfRange, point.pathOf("fraction"), "a fraction lies within 0 to 1");
            if (!std::isfinite(p.value))
                return cx.fail(LookJsonRule::OutOfRange, point.pathOf("value"), "a value is a finite number");
            // Both columns must rise strictly from the last accepted point. With (0, 0), (50, 0.7)
            // and (100, 0.5) the third passes on its value, as 100 > 50, but fails on its
            // fraction, as 0.5 is not above 0.7. Equal neighbours fail as well.
            if (!scale.points.empty() && !(p.value > scale.points.back().value))
                return cx.fail(LookJsonRule::InvalidValue, point.pathOf("value"),
                               "the values of a table rise from point to point");
            if (!scale.points.empty() && !(p.fraction > scale.points.back().fraction))
                return cx.fail(LookJsonRule::InvalidValue, point.pathOf("fraction"),
                               "the fractions of a table rise from point to point");
            scale.points.push_back(p);
        }
    }
    // The members are settled first, so that the check against the layer's range below sees a
    // complete mapping.
    in.finish();
    if (cx.error)
        return;
    // Whether a mapping works can depend on the layer's range as well as on the mapping, so this
    // is checked here and not while the members are read. The failure is filed under the mapping.
    if (const auto problem = scale.problem(layer.minimum, layer.maximum))
        return cx.fail(LookJsonRule::InvalidValue, in.pathOf("mapping"), *problem);
    // The key is the element's place in the JSON array, which is also its place in state.elements.
    extras.scales[index] = std::move(scale);
}

// The members of io that say how values are written into text; the path of each one given goes
// to members.
void readTextMembers(JsonIn& io, LabelText& text, std::vector<std::string>& members)
{
    ReadContext& cx = io.context();
    // Records the path in the caller's list and not in extras directly. Labels pass
    // extras.members, while the readout passes a list of its own.
    const auto given = [&](std::string_view key) {
        auto value = io.takeOptional(key);
        if (value)
            members.push_back(io.pathOf(key));
        return value;
    };
    if (const auto value = given("prefix"))
        readLabelString(cx, *value, io.pathOf("prefix"), text.prefix);
    if (const auto value = given("suffix"))
        readLabelString(cx, *value, io.pathOf("suffix"), text.suffix);
    if (const auto value = given("divide")) {
        readF64(cx, *value, io.pathOf("divide"), text.divide);
        // The error is tested first, so a number that could not be read does not draw a second
        // complaint. Zero is ruled out because the value serves as a divisor.
        if (!cx.error && (text.divide == 0 || !std::isfinite(text.divide)))
            return cx.fail(LookJsonRule::OutOfRange, io.pathOf("divide"), "a divisor is a finite number other than 0");
    }
    if (const auto value = given("locale")) {
        const std::string path = io.pathOf("locale");
        if (!value->isString())
            return wrongType(cx, path, *value, "a string");
        // QLocale takes a name it does not know for the C locale; a look that names one means another.
        const QString name = value->toString();
        if (name != QLatin1String("C") && QLocale(name).language() == QLocale::C)
            return cx.fail(LookJsonRule::InvalidValue, path, "\"" + name.toStdString() + "\" is no locale's name");
        text.locale = name;
    }
    if (const auto value = given("texts")) {
        const std::string path = io.pathOf("texts");
        const auto array = arrayOf(cx, *value, path, kMostCustomTexts);
        if (!array)
            return;
        // Entries are kept in the order given and are not compared, so two texts for the same
        // value both stay in the list.
        for (qsizetype i = 0; i < array->size() && !cx.error; ++i) {
            const std::string at = path + "[" + std::to_string(i) + "]";
            if (!array->at(i).isObject())
                return wrongType(cx, at, array->at(i), "an object");
            JsonIn entry(cx, array->at(i).toObject(), at);
            LabelText::Custom custom;
            entry.f64("value", custom.value);
            // A failure in here does not leave the loop at once: the entry is still appended, and
            // the loop condition then stops on cx.error. The text is dropped later, since an error
            // means that no look is returned.
            if (const auto shown = entry.take("text"))
                readLabelString(cx, *shown, entry.pathOf("text"), custom.text);
            entry.finish();
            text.custom.push_back(std::move(custom));
        }
    }
}

void readLabelText(JsonIn& io, LookExtras& extras, size_t index)
{
    // Members already recorded for earlier elements are in the list, so only growth shows that
    // this element gave one. Labels without text members get no entry in labelTexts.
    const size_t before = extras.members.size();
    LabelText text;
    readTextMembers(io, text, extras.members);
    if (extras.members.size() > before)
        extras.labelTexts[index] = std::move(text);
}

// The palette colours read from an element's payload, placed with the element.
void takePaletteColours(ReadContext& cx, LookExtras& extras, size_t index)
{
    // The reader cannot know the element's index, so it leaves its palette colours pending in the
    // context, and they are given their index here.
    for (PendingPaletteColour& pending : cx.paletteColours) {
        extras.colours.push_back({ index, pending.field, std::move(pending.colour) });
        extras.members.push_back(std::move(pending.path));
    }
    // The context is shared by the elements, so the list must be emptied, or the next element
    // would claim these colours too.
    cx.paletteColours.clear();
}

// A name of the given choices, or the failure that names them all.
template <typename T, size_t N>
std::optional<T> nameIn(ReadContext& cx, const QJsonValue& value, const std::string& path,
                        const std::pair<const char*, T> (&names)[N])
{
    // Gathers the names while searching, so a value that matches none has the full list ready for
    // the message, such as "peak, low".
    std::string all;
    for (const auto& [name, item] : names) {
        if (value.toString() == QLatin1String(name))
            return item;
        all += (all.empty() ? "" : ", ") + std::string(name);
    }
    // The type is looked at only after the search: toString() of a value that is no string is
    // empty and equals none of the names in the tables used here.
    if (!value.isString())
        wrongType(cx, path, value, "a string");
    else
        cx.fail(LookJsonRule::InvalidValue, path, "\"" + value.toString().toStdString() + "\" is none of " + all);
    return std::nullopt;
}

// A number within least to most (each bound optional), or the failure that says why not.
void readBounded(JsonIn& in, std::string_view key, double& out, double least, double most)
{
    // The number lands in out before its range is known, so out may hold a refused value. Callers
    // must look at the context's error before they use it.
    in.f64(key, out);
    if (!in.context().error && !(out >= least && out <= most))
        in.context().fail(LookJsonRule::OutOfRange, in.pathOf(key),
                          "within " + shortestText(least) + " to " + shortestText(most));
}

// Reads the kind first, since it decides which other members may stand beside it: time for damped
// and eased, easing for eased only, overshoot for damped only. A member that does not fit the kind
// is refused instead of ignored.
void readMotion(JsonIn& io, LookExtras& extras, size_t index)
{
    auto member = memberObject(io, "motion", extras);
    if (!member)
        return;
    JsonIn& in = *member;
    ReadContext& cx = in.context();
    NeedleMotion motion;
    static constexpr std::pair<const char*, NeedleMotion::Kind> kKinds[] = {
        { "immediate", NeedleMotion::Kind::Immediate },
        { "damped", NeedleMotion::Kind::Damped },
        { "eased", NeedleMotion::Kind::Eased },
    };
    if (const auto kind = in.take("kind")) {
        if (const auto k = nameIn(cx, *kind, in.pathOf("kind"), kKinds))
            motion.kind = *k;
    }
    // An unknown kind leaves motion.kind at its default, and the rules below would then judge the
    // other members by a kind that the look never named.
    if (cx.error)
        return;
    const bool moves = motion.kind != NeedleMotion::Kind::Immediate;
    // Entered for a moving needle, which needs a time, and for an immediate one that gives a time,
    // which is refused. An immediate needle without timeMs skips the block.
    if (moves || in.has("timeMs")) {
        if (!moves)
            return cx.fail(LookJsonRule::InvalidValue, in.pathOf("timeMs"), "a needle that jumps takes no time");
        if (!in.has("timeMs"))
            in.take("timeMs");   // missing: said once the members are checked
        else
            readBounded(in, "timeMs", motion.timeMs, 0, NeedleMotion::kLongestTimeMs);
        // readBounded includes its lower bound, so a time of 0 passes it and has to be refused
        // here. The has() test leaves a missing time to the report of missing members.
        if (!cx.error && in.has("timeMs") && !(motion.timeMs > 0))
            return cx.fail(LookJsonRule::OutOfRange, in.pathOf("timeMs"), "a moving needle takes more than 0 ms");
    }
    if (const auto easing = in.takeOptional("easing")) {
        if (motion.kind != NeedleMotion::Kind::Eased)
            return cx.fail(LookJsonRule::InvalidValue, in.pathOf("easing"), "an easing curve belongs to eased motion only");
        // easingNamed is asked only about a string. A value of another type gives no curve either,
        // which is why the type is tested before the missing curve is reported.
        const auto type = easing->isString() ? NeedleMotion::easingNamed(easing->toString()) : std::nullopt;
        if (!easing->isString())
            return wrongType(cx, in.pathOf("easing"), *easing, "a string");
        if (!type)
            return cx.fail(LookJsonRule::InvalidValue, in.pathOf("easing"),
                           "\"" + easing->toString().toStdString() + "\" is no easing curve (\"outCubic\", \"inOutQuad\", ...)");
        motion.easing = *type;
    }
    if (in.has("overshoot")) {
        if (motion.kind != NeedleMotion::Kind::Damped)
            return cx.fail(LookJsonRule::InvalidValue, in.pathOf("overshoot"), "an overshoot belongs to damped motion only");
        readBounded(in, "overshoot", motion.overshoot, 0, NeedleMotion::kMostOvershoot);
    }
    in.finish();
    // Stored only when nothing failed, so motions holds no half-read entry.
    if (!cx.error)
        extras.motions[index] = motion;
}

// Takes the name of the followed needle as it stands. That needle may come later in the array, so
// whether it exists is left to checkFollows, once the elements are read.
void readFollows(JsonIn& io, LookExtras& extras, size_t index)
{
    auto member = memberObject(io, "follows", extras);
    if (!member)
        return;
    JsonIn& in = *member;
    ReadContext& cx = in.context();
    NeedleFollow follow;
    in.text("needle", follow.needle);
    static constexpr std::pair<const char*, NeedleFollow::Hold> kHolds[] = {
        { "peak", NeedleFollow::Hold::Peak },
        { "low", NeedleFollow::Hold::Low },
    };
    if (const auto hold = in.take("hold")) {
        if (const auto h = nameIn(cx, *hold, in.pathOf("hold"), kHolds))
            follow.hold = *h;
    }
    if (in.has("holdMs"))
        readBounded(in, "holdMs", follow.holdMs, 0, NeedleFollow::kLongestHoldMs);
    // The upper bound is the largest finite double, so in effect this refuses negative numbers and
    // infinity only.
    if (in.has("fallPerSecond"))
        readBounded(in, "fallPerSecond", follow.fallPerSecond, 0, std::numeric_limits<double>::max());
    in.finish();
    if (!cx.error)
        extras.follows[index] = std::move(follow);
}

// A range band's zone: its name and severity, for the accessible description and announcements.
void readZone(JsonIn& io, LookExtras& extras, size_t index)
{
    auto member = memberObject(io, "zone", extras);
    if (!member)
        return;
    JsonIn& in = *member;
    ReadContext& cx = in.context();
    BandZone zone;
    if (const auto name = in.take("name")) {
        const std::string path = in.pathOf("name");
        if (!name->isString())
            return wrongType(cx, path, *name, "a string");
        zone.name = name->toString();
        // Trimming serves this test alone: a name of blanks is refused, but one with blanks around
        // it is stored as given, and the blanks count towards its length.
        if (zone.name.trimmed().isEmpty())
            return cx.fail(LookJsonRule::InvalidValue, path, "a zone's name says something");
        if (zone.name.size() > BandZone::kLongestName)
            return cx.fail(LookJsonRule::OutOfRange, path,
                           "at most " + std::to_string(BandZone::kLongestName) + " characters");
    }
    static constexpr std::pair<const char*, BandZone::Severity> kSeverities[] = {
        { "normal", BandZone::Severity::Normal },
        { "warning", BandZone::Severity::Warning },
        { "critical", BandZone::Severity::Critical },
    };
    if (const auto severity = in.take("severity")) {
        if (const auto s = nameIn(cx, *severity, in.pathOf("severity"), kSeverities))
            zone.severity = *s;
    }
    in.finish();
    if (!cx.error)
        extras.zones[index] = std::move(zone);
}

// Finds the one payload key present, makes an element of that kind, fills its payload and then
// reads the members beyond the stream that suit the kind. index must be the element's place in the
// list, as the extras are filed under it.
void readElement(JsonIn& io, gaugectl::format::Element& element, LookExtras& extras, size_t index)
{
    tableFields(io, gaugectl::format::elementFields(), element);
    const gaugectl::format::ElementKind* found = nullptr;
    // Goes through the kinds to the end instead of stopping at the first hit, so that a second
    // payload is noticed and the message can name both keys.
    for (const gaugectl::format::ElementKind& candidate : gaugectl::format::elementKinds()) {
        if (!io.has(candidate.key))
            continue;
        if (found)
            return io.context().fail(LookJsonRule::InvalidValue, io.pathOf(candidate.key),
                                     "an element has one payload, and this one has " + std::string(found->key) + " too");
        found = &candidate;
    }
    if (!found) {
        // Built from the table of kinds, so the message lists a newly added kind by itself.
        std::string keys;
        for (const gaugectl::format::ElementKind& k : gaugectl::format::elementKinds())
            keys += (keys.empty() ? "" : ", ") + std::string(k.key);
        io.missing("an element needs one payload, keyed by its kind: " + keys);
        return;
    }
    // This replaces the whole element, so the two names read above are carried over by hand. It
    // must come before the payload is read, as the payload's fields depend on the kind found.
    element = gaugectl::format::makeElement(found->kind, std::move(element.name), std::move(element.instanceName));
    io.group(found->key, [&](JsonIn& g) {
        // The payload's fields come first: they leave the pending palette colours for the next
        // line, and for a layer they give the range that readScale checks against.
        tableFields(g, gaugectl::format::payloadFields(found->kind), element.payload);
        takePaletteColours(g.context(), extras, index);
        if (const auto* layer = std::get_if<gaugectl::format::LayerPayload>(&element.payload))
            readScale(g, *layer, extras, index);
        else if (found->kind == gaugectl::format::kKindLabels)
            readLabelText(g, extras, index);
        else if (found->kind == gaugectl::format::kKindNeedle) {
            readMotion(g, extras, index);
            readFollows(g, extras, index);
        }
        else if (found->kind == gaugectl::format::kKindRange)
            readZone(g, extras, index);
    });
}

// ---- The readout -------------------------------------------------------------------------------
// The look's top-level "readout", which no stream holds: one member, however many it says.

constexpr qsizetype kLongestFontName = 64;

// A colour of the readout under key, fixed ("#AARRGGBB") or following the palette.
void readReadoutColour(JsonIn& in, std::string_view key, Readout::Colour& out)
{
    // An absent colour leaves out as it was, so the readout's default stays in force.
    const auto value = in.takeOptional(key);
    if (!value)
        return;
    const std::string path = in.pathOf(key);
    if (!value->isString())
        return wrongType(in.context(), path, *value, "a colour \"#AARRGGBB\" or \"palette:role\"");
    const std::string text = value->toString().toStdString();
    // A colour that follows the palette is kept twice: as the ARGB value it has in the light
    // palette, and as the palette colour itself. A fixed colour has an empty second part, which
    // tells the two apart.
    if (PaletteColour::isPaletteText(text)) {
        if (const auto colour = in.paletteText(key, text))
            out = { colour->argb(PaletteColour::lightPalette()), *colour };
    } else if (const auto argb = parseColour(text)) {
        out = { *argb, std::nullopt };
    } else {
        in.context().fail(LookJsonRule::InvalidValue, path,
                          "\"" + text + "\" is not a colour \"#AARRGGBB\", \"#RRGGBB\" or \"palette:role\"");
    }
}

// A number under key, where given, within least to most.
void readOptionalBounded(JsonIn& in, std::string_view key, double& out, double least, double most)
{
    if (in.has(key))
        readBounded(in, key, out, least, most);
}

// A length under key, where given: more than 0, at most Readout::kLargest.
void readLength(JsonIn& in, std::string_view key, double& out)
{
    // The shared range check lets 0 through, so the strict lower bound is tested separately, and
    // only if the length was given and read without error.
    readOptionalBounded(in, key, out, 0, Readout::kLargest);
    if (!in.context().error && in.has(key) && !(out > 0))
        in.context().fail(LookJsonRule::OutOfRange, in.pathOf(key), "a length of more than 0");
}

// Reads the optional members over the defaults of a fresh Readout, so what is left out keeps its
// default. The needle's name is only stored here; checkReadout compares it with the elements
// later.
void readReadout(JsonIn& io, LookExtras& extras)
{
    auto member = memberObject(io, "readout", extras);
    if (!member)
        return;
    JsonIn& in = *member;
    ReadContext& cx = in.context();
    Readout readout;
    in.text("needle", readout.needle);
    readOptionalBounded(in, "x", readout.x, -Readout::kLargest, Readout::kLargest);
    readOptionalBounded(in, "y", readout.y, -Readout::kLargest, Readout::kLargest);
    readLength(in, "width", readout.width);
    readLength(in, "height", readout.height);
    if (in.has("decimals")) {
        uint32_t decimals = 0;
        in.u32("decimals", decimals);
        // Checked while still unsigned, before the conversion to int below. A huge number
        // therefore cannot turn negative and slip under the limit.
        if (!cx.error && decimals > uint32_t(Readout::kMostDecimals))
            return cx.fail(LookJsonRule::OutOfRange, in.pathOf("decimals"),
                           "at most " + std::to_string(Readout::kMostDecimals) + " decimals");
        readout.decimals = int(decimals);
    }
    std::vector<std::string> textMembers;   // within the readout, which is named as a whole
    readTextMembers(in, readout.text, textMembers);
    if (const auto font = in.takeOptional("font")) {
        if (!font->isString())
            return wrongType(cx, in.pathOf("font"), *font, "a string");
        // Both ends are checked: an empty name is refused along with one of more than 64 UTF-16
        // units.
        if (font->toString().isEmpty() || font->toString().size() > kLongestFontName)
            return cx.fail(LookJsonRule::OutOfRange, in.pathOf("font"),
                           "a font's name of 1 to " + std::to_string(kLongestFontName) + " characters");
        readout.font = font->toString();
    }
    readLength(in, "fontSize", readout.fontSize);
    if (const auto bold = in.takeOptional("bold")) {
        if (!bold->isBool())
            return wrongType(cx, in.pathOf("bold"), *bold, "true or false");
        readout.bold = bold->toBool();
    }
    readReadoutColour(in, "colour", readout.colour);
    readReadoutColour(in, "background", readout.background);
    if (const auto frame = in.takeOptional("frame")) {
        const std::string path = in.pathOf("frame");
        if (!frame->isObject())
            return wrongType(cx, path, *frame, "an object");
        // The frame is an object of its own with its own finish(), so its members are checked
        // apart from those of the readout.
        JsonIn f(cx, frame->toObject(), path);
        Readout::Frame drawn;
        readReadoutColour(f, "colour", drawn.colour);
        readLength(f, "width", drawn.width);
        readOptionalBounded(f, "radius", drawn.radius, 0, Readout::kLargest);
        f.finish();
        readout.frame = drawn;
    }
    in.finish();
    // The early returns above and this test together leave extras.readout unset after a failure.
    if (!cx.error)
        extras.readout = std::move(readout);
}

// The readout shows a needle of the look.
std::optional<LookJsonError> checkReadout(const std::vector<gaugectl::format::Element>& elements, const LookExtras& extras)
{
    // A look without a readout has nothing to check.
    if (!extras.readout)
        return std::nullopt;
    const std::string& needle = extras.readout->needle;
    // The kind is compared as well as the name, so a readout that names a label or a layer is
    // refused.
    const bool found = std::any_of(elements.begin(), elements.end(), [&](const gaugectl::format::Element& e) {
        return e.kind == gaugectl::format::kKindNeedle && e.instanceName == needle;
    });
    if (!found)
        return LookJsonError { LookJsonRule::InvalidValue, "readout.needle", "the look has no needle named \"" + needle + "\"" };
    return std::nullopt;
}

// Gives the same form as the paths made while reading, so an error from the later checks points to
// its element in the same way: index 2 gives "elements[2]".
std::string elementPath(size_t index)
{
    return "elements[" + std::to_string(index) + "]";
}

// A needle follows another needle of the look, one that follows none, so that what it holds is
// where a needle of its own stands.
std::optional<LookJsonError> checkFollows(const std::vector<gaugectl::format::Element>& elements, const LookExtras& extras)
{
    for (const auto& entry : extras.follows) {
        const size_t index = entry.first;
        const NeedleFollow& follow = entry.second;
        const std::string path = elementPath(index) + ".needle.follows.needle";
        // Taking the first match is enough because checkElements runs earlier and refuses a
        // repeated instance name.
        const auto source = std::find_if(elements.begin(), elements.end(), [&](const gaugectl::format::Element& e) {
            return e.kind == gaugectl::format::kKindNeedle && e.instanceName == follow.needle;
        });
        if (source == elements.end())
            return LookJsonError { LookJsonRule::InvalidValue, path, "the look has no needle named \"" + follow.needle + "\"" };
        const size_t sourceIndex = static_cast<size_t>(source - elements.begin());
        // Tested before the next rule, which would also catch this case, since the needle is in
        // follows itself, but with a less fitting message.
        if (sourceIndex == index)
            return LookJsonError { LookJsonRule::InvalidValue, path, "a needle cannot follow itself" };
        // One step is enough to rule out chains and circles. If A follows B and B follows A, then
        // B is found among the followers when A is checked, and the look is refused.
        if (extras.follows.contains(sourceIndex))
            return LookJsonError { LookJsonRule::InvalidValue, path, "\"" + follow.needle + "\" follows a needle itself" };
    }
    return std::nullopt;
}

// The rules of the element list that readGaugeState would apply to the stream, said in terms of the JSON.
std::optional<LookJsonError> checkElements(const std::vector<gaugectl::format::Element>& elements)
{
    // Maps each instance name to the first element that has it, so that the message on a repeat
    // can name the earlier holder.
    std::map<std::string, size_t> instances;
    bool haveLayer = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const gaugectl::format::Element& e = elements[i];
        // True in two cases: the first element is no root, or a later one is. The message is
        // chosen by i alone.
        if ((i == 0) != (e.kind == gaugectl::format::kKindRoot))
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i),
                                   i == 0 ? "the first element must be the root" : "a second root" };
        // haveLayer is updated only after this test, so it speaks of earlier elements and no
        // element can vouch for itself.
        if (e.category == gaugectl::format::kCategoryDrawn && !haveLayer)
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i), "a drawn element before any layer" };
        haveLayer = haveLayer || e.kind == gaugectl::format::kKindLayer;
        // emplace leaves an existing entry alone, so on a repeat "it" still points to the first
        // holder's index. The root's name takes part as well.
        if (const auto [it, added] = instances.emplace(e.instanceName, i); !added)
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i) + ".instanceName",
                                   "instance name \"" + e.instanceName + "\" is " + elementPath(it->second)
                                       + "'s already" };
    }
    // Also catches an empty list, for which the loop never runs.
    if (!haveLayer)
        return LookJsonError { LookJsonRule::InvalidState, "elements", "a gauge needs a layer" };
    return std::nullopt;
}

} // namespace

// ---- Public ------------------------------------------------------------------------------------

std::string_view lookJsonRuleName(LookJsonRule rule)
{
    // There is no default case, so a compiler can warn when a new rule is left out. The return
    // after the switch serves values outside the enumeration.
    switch (rule) {
    case LookJsonRule::MalformedJson: return "malformed JSON";
    case LookJsonRule::WrongType: return "wrong type";
    case LookJsonRule::OutOfRange: return "value out of range";
    case LookJsonRule::MissingField: return "missing field";
    case LookJsonRule::UnknownField: return "unknown field";
    case LookJsonRule::InvalidValue: return "invalid value";
    case LookJsonRule::InvalidState: return "not a valid gauge";
    case LookJsonRule::InvalidStream: return "invalid stream";
    case LookJsonRule::Unreadable: return "cannot read";
    case LookJsonRule::NotInStream: return "not in a stream";
    }
    return "error";
}

// Joins path, rule and detail, for example "readout.width: value out of range: a length of more
// than 0". With an empty path, as for errors about the whole text, the first part is dropped.
std::string LookJsonError::message() const
{
    std::string text = path.empty() ? std::string() : path + ": ";
    return text.append(lookJsonRuleName(rule)).append(": ").append(detail);
}

// Writes the state's fields and then the elements in their order, each with its payload under the
// key of its kind, the key by which readElement finds it again. It takes a state alone, so extras
// have no way into this text.
QByteArray gaugeStateToJson(const gaugectl::format::GaugeState& state)
{
    JsonText text;
    text.open('{');
    JsonOut io(text);
    tableFields(io, gaugectl::format::stateFields(), state);
    text.key("elements");
    text.open('[');
    for (const gaugectl::format::Element& element : state.elements) {
        text.item();
        text.open('{');
        // Each element gets a JsonOut of its own over the same text, so everything lands in one
        // buffer and the order of the calls is the order of the output.
        JsonOut e(text);
        tableFields(e, gaugectl::format::elementFields(), element);
        const gaugectl::format::ElementKind* kind = gaugectl::format::elementKind(element.kind);
        e.group(kind ? kind->key : std::string_view(),
                [&](JsonOut& g) { tableFields(g, gaugectl::format::payloadFields(element.kind), element.payload); });
        text.close('}');
    }
    text.close(']');
    text.close('}');
    return text.finish();
}

// The stream is read and checked as a whole first; a bad one gives the reader's message under
// InvalidStream with no path, since there is no JSON to point into.
LookJsonResult<QByteArray> streamToJson(std::span<const uint8_t> stream)
{
    const auto state = gaugectl::format::readGaugeState(stream);
    if (!state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    return gaugeStateToJson(state.value());
}

namespace {

// What Qt's JSON parser lets pass without a word: a key repeated in an object (the last one
// wins) and escapes of lone surrogates (read as replacement characters); bytes that are not UTF-8
// it refuses itself. The scan runs over text that parsed, so its syntax is known to be good, and
// refuses both with the path of the value.
class TextScan {
public:
    // Keeps pointers into the bytes and no copy, so json must outlive the scan. lookFromJson makes
    // and runs it in a single expression.
    explicit TextScan(const QByteArray& json) : m_text(json.constData()), m_end(json.constData() + json.size()) {}

    std::optional<LookJsonError> run()
    {
        m_at = m_text;
        return value({});
    }

private:
    // Carries an error out of the nested calls of walk and string. It is caught in value, so it
    // does not reach the caller of run().
    struct Failed {
        LookJsonError error;
    };

    void skipBlanks()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    static int hexValue(char c)
    {
        const auto digit = hexDigit(c);
        return digit ? *digit : -1;
    }

    // The \uXXXX escape at m_at (past the backslash and the u), or -1.
    int escapedUnit()
    {
        // Guards the four reads below from running past the end of the text.
        if (m_end - m_at < 4)
            return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(m_at[i]);
            if (digit < 0)
                return -1;
            // Adds one digit at a time from the left: "00e9" goes 0, 0, 14, 14 * 16 + 9 = 233,
            // which is 0xE9. m_at moves on only when the four digits are good.
            unit = unit * 16 + digit;
        }
        m_at += 4;
        return unit;
    }

    // The string at m_at (on its opening quote), decoded to UTF-8 so that two spellings of one
    // key are one key; a lone surrogate escape in it is refused with path.
    std::string string(const std::string& path)
    {
        std::string text;
        // Starts behind the opening quote. Plain bytes are copied as they are; the bytes of a
        // longer UTF-8 sequence are 0x80 or above, so none of them can be mistaken for a quote or
        // a backslash.
        for (++m_at; m_at < m_end && *m_at != '"';) {
            if (*m_at != '\\') {
                text += *m_at++;
                continue;
            }
            ++m_at;
            const char kind = m_at < m_end ? *m_at++ : '\0';
            if (kind != 'u') {
                text += kind;   // the escaped character itself serves as its identity
                continue;
            }
            uint32_t code = uint32_t(escapedUnit());
            // A low surrogate has meaning only after a high one, and a proper pair is used up as a
            // whole below, so one met here stands alone.
            if (code >= 0xDC00 && code <= 0xDFFF)
                throw Failed { loneSurrogate(path, code) };
            if (code >= 0xD800 && code <= 0xDBFF) {
                // Starts at -1 so that a high surrogate with no escape behind it fails the same
                // range test as one followed by a wrong unit.
                int low = -1;
                if (m_end - m_at >= 2 && m_at[0] == '\\' && m_at[1] == 'u') {
                    m_at += 2;
                    low = escapedUnit();
                }
                if (low < 0xDC00 || low > 0xDFFF)
                    throw Failed { loneSurrogate(path, code) };
                code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
            }
            appendUtf8(text, code);
        }
        // Steps over the closing quote, so the caller goes on right behind the string.
        ++m_at;
        return text;
    }

    // Writes one to four bytes depending on the size of the code point. 0xE9 needs two: 0xC0 | 3 =
    // 0xC3 and 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& text, uint32_t code)
    {
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | (code >> 18));
            text += char(0x80 | ((code >> 12) & 0x3F));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }

    static LookJsonError loneSurrogate(const std::string& path, uint32_t unit)
    {
        std::string hex = "\\u";
        // Takes the four hex digits from the top down, so the message shows the unit in the form
        // of its escape.
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += kHexDigits[(unit >> shift) & 0xF];
        return LookJsonError { LookJsonRule::MalformedJson, path, "text that is not Unicode: a lone surrogate " + hex };
    }

    std::optional<LookJsonError> value(const std::string& path)
    {
        try {
            walk(path);
        } catch (const Failed& failed) {
            return failed.error;
        }
        return std::nullopt;
    }

    // Walks one value and calls itself for the values inside it, with path growing on the way. It
    // leaves m_at behind the value and keeps no values, since it only looks for repeated keys and
    // lone surrogates.
    void walk(const std::string& path)
    {
        skipBlanks();
        if (m_at >= m_end)
            return;
        if (*m_at == '"') {
            string(path);
        } else if (*m_at == '{') {
            ++m_at;
            // One set for each object, so the same key may appear in a nested or a neighbouring
            // object.
            std::set<std::string> keys;
            for (skipBlanks(); m_at < m_end && *m_at != '}'; skipBlanks()) {
                // Commas are simply stepped over: the parser has accepted the text already, so
                // their placement needs no check here.
                if (*m_at == ',') {
                    ++m_at;
                    continue;
                }
                const std::string key = string(path);
                // A key of the outermost object has no dot before it: "readout" at the top, then
                // "readout.frame" one level down.
                const std::string inner = path.empty() ? key : std::string(path).append(".").append(key);
                if (!keys.insert(key).second)
                    throw Failed { LookJsonError { LookJsonRule::MalformedJson, inner, "key repeated in its object" } };
                skipBlanks();
                ++m_at;   // the colon
                walk(inner);
            }
            ++m_at;
        } else if (*m_at == '[') {
            ++m_at;
            size_t index = 0;
            // The index rises at the commas. For [7, 8] the 7 is walked as "[0]", the comma makes
            // the index 1, and the 8 is walked as "[1]".
            for (skipBlanks(); m_at < m_end && *m_at != ']'; skipBlanks()) {
                if (*m_at == ',') {
                    ++m_at;
                    ++index;
                    continue;
                }
                walk(path + "[" + std::to_string(index) + "]");
            }
            ++m_at;
        } else {
            // Numbers, true, false and null hold neither keys nor escapes, so they are skipped up
            // to the next delimiter.
            while (m_at < m_end && std::string_view(",]} \t\n\r").find(*m_at) == std::string_view::npos)
                ++m_at;
        }
    }

    // m_text is the start, m_end is one past the last byte, and m_at is the place reached, which
    // the methods move forward as they consume text.
    const char* m_text;
    const char* m_end;
    const char* m_at = nullptr;
};

} // namespace

// The order of the steps matters: the scan relies on text that parsed, the checks across elements
// need the complete list, and the trial write comes last. The first step that fails gives the
// error, and no partial look is returned.
LookJsonResult<JsonLook> lookFromJson(const QByteArray& json)
{
    // Refused before parsing, so no work is spent on text of that size.
    if (json.size() > kMaxLookFileSize)
        return LookJsonError { LookJsonRule::OutOfRange, {}, "the text is larger than 64 MiB" };
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const QByteArray before = json.left(parseError.offset);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = parseError.offset - (before.lastIndexOf('\n') + 1) + 1;
        return LookJsonError { LookJsonRule::MalformedJson, {},
                               parseError.errorString().toStdString() + " at line " + std::to_string(line)
                                   + ", column " + std::to_string(column) };
    }
    if (!document.isObject())
        return LookJsonError { LookJsonRule::WrongType, {}, "expected an object, found an array" };
    if (auto unclear = TextScan(json).run())
        return *unclear;

    // One context serves the whole read, nested objects included, so an error set anywhere in it
    // is seen by the test after io.finish().
    ReadContext cx;
    JsonIn io(cx, document.object(), {});
    gaugectl::format::GaugeState state = gaugectl::format::makeState(0, 0);
    LookExtras extras;
    // An editor's pointer to the schema may stand beside the look.
    if (const auto schema = io.takeOptional("$schema"); schema && !schema->isString())
        wrongType(cx, "$schema", *schema, "a string");
    tableFields(io, gaugectl::format::stateFields(), state);
    // A missing list falls through both branches; take leaves it to be reported with the other
    // missing members. One of the wrong type is reported here.
    if (const auto elements = io.take("elements"); elements && !elements->isArray()) {
        wrongType(cx, "elements", *elements, "an array");
    } else if (elements) {
        const QJsonArray array = elements->toArray();
        for (qsizetype i = 0; i < array.size() && !cx.error; ++i) {
            const std::string path = elementPath(size_t(i));
            if (!array.at(i).isObject()) {
                wrongType(cx, path, array.at(i), "an object");
                break;
            }
            JsonIn element(cx, array.at(i).toObject(), path);
            // Appended on each pass before it is read, which keeps i equal to the element's index
            // in the list. readElement works on a reference into the vector, so nothing may be
            // appended to it during that call.
            state.elements.emplace_back();
            readElement(element, state.elements.back(), extras, size_t(i));
            element.finish();
        }
    }
    readReadout(io, extras);
    // Must follow the last read from io, the readout's, because the members are checked here.
    io.finish();
    if (cx.error)
        return *cx.error;
    // Runs first of the three, since the other two look needles up by instance name and rely on
    // the names being unique.
    if (auto broken = checkElements(state.elements))
        return *broken;
    if (auto broken = checkFollows(state.elements, extras))
        return *broken;
    if (auto broken = checkReadout(state.elements, extras))
        return *broken;

    // Comes before the trial below, so that the state written and read back there is the very one
    // returned.
    gaugectl::format::sealGaugeState(state);
    // The checks above are those of the reader; it has the last word on the bytes.
    if (const auto back = gaugectl::format::readGaugeState(gaugectl::format::writeGaugeState(state)); !back)
        return LookJsonError { LookJsonRule::InvalidState, "elements", back.error().message };
    return JsonLook { std::move(state), std::move(extras) };
}

// Reads the full look and then refuses it if it has extras, so nothing the author of a look wrote
// is lost without a word.
LookJsonResult<gaugectl::format::GaugeState> gaugeStateFromJson(const QByteArray& json)
{
    auto look = lookFromJson(json);
    if (!look)
        return look.error();
    const LookExtras& extras = look.value().extras;
    if (!extras.empty()) {
        // The error's path is the first such member, while the detail names them all, as in "a
        // stream cannot hold readout". Taking front() relies on extras that are not empty having
        // at least one entry in members, which the readers see to by recording paths as they take
        // members.
        std::string members;
        for (const std::string& member : extras.members)
            members += (members.empty() ? "" : ", ") + member;
        return LookJsonError { LookJsonRule::NotInStream, extras.members.front(),
                               "a stream cannot hold " + members };
    }
    return std::move(look).value().state;
}

// A look with extras fails here with NotInStream, as the state comes from gaugeStateFromJson.
LookJsonResult<std::vector<uint8_t>> jsonToStream(const QByteArray& json)
{
    auto state = gaugeStateFromJson(json);
    if (!state)
        return state.error();
    return gaugectl::format::writeGaugeState(state.value());
}

// Goes by the first byte that is not blank, after an optional UTF-8 byte order mark, and checks
// nothing further. Empty or blank input gives false, and so does text that starts with "[", which
// callers then treat as a stream.
bool isJsonText(std::span<const uint8_t> bytes)
{
    constexpr std::array<uint8_t, 3> kByteOrderMark { 0xEF, 0xBB, 0xBF };
    if (bytes.size() >= kByteOrderMark.size() && std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), bytes.begin()))
        bytes = bytes.subspan(kByteOrderMark.size());
    const auto first = std::find_if(bytes.begin(), bytes.end(),
                                    [](uint8_t b) { return b != ' ' && b != '\t' && b != '\n' && b != '\r'; });
    return first != bytes.end() && *first == '{';
}

namespace {

// The bytes of a look file or Qt resource, at most kMaxLookFileSize of them.
LookJsonResult<QByteArray> readLookBytes(const QString& path)
{
    const auto unreadable = [&](const std::string& reason) {
        return LookJsonError { LookJsonRule::Unreadable, path.toStdString(), reason };
    };
    // Qt gives resource paths a leading colon. They exist only within Qt, so they go through QFile
    // and not through readBoundedFile.
    if (path.startsWith(QLatin1Char(':'))) {
        // A Qt resource is compiled in: its size is what it holds.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return unreadable(file.errorString().toStdString());
        // The size is asked before readAll, so an oversized resource is refused without being
        // loaded.
        if (file.size() > kMaxLookFileSize)
            return unreadable("larger than 64 MiB");
        return file.readAll();
    }
    // encodeName turns the path into the byte form that the file system expects. The limit is
    // passed along, so the reading itself is bounded.
    auto read = gaugectl::format::readBoundedFile(QFile::encodeName(path).toStdString(), size_t(kMaxLookFileSize));
    if (!read)
        return unreadable(read.error());
    const std::vector<uint8_t>& bytes = read.value();
    // This constructor copies the bytes, which is needed because the vector belongs to read and
    // ends with this function.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A view without a copy: the data must stay alive and unchanged for as long as the span is used.
std::span<const uint8_t> bytesOf(const QByteArray& data)
{
    return {reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size())};
}

} // namespace

// Yields stream bytes from either kind of file. JSON is converted, and fails if it has extras; a
// stream is checked by reading it.
LookJsonResult<std::vector<uint8_t>> readLookFile(const QString& path)
{
    const auto data = readLookBytes(path);
    if (!data)
        return data.error();
    const std::span<const uint8_t> bytes = bytesOf(data.value());
    if (isJsonText(bytes))
        return jsonToStream(data.value());
    if (const auto state = gaugectl::format::readGaugeState(bytes); !state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    // A good stream is returned byte for byte as it was in the file, not written anew from the
    // state.
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Unlike readLookFile this keeps the extras of a JSON look. A stream has none, so they are left
// empty for it.
LookJsonResult<JsonLook> readLook(const QByteArray& bytes)
{
    if (isJsonText(bytesOf(bytes)))
        return lookFromJson(bytes);
    auto state = gaugectl::format::readGaugeState(bytesOf(bytes));
    if (!state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    return JsonLook { std::move(state).value(), {} };
}

// Differs from the overload above only in fetching the bytes, so a file and a buffer with the same
// content give the same look.
LookJsonResult<JsonLook> readLook(const QString& path)
{
    const auto data = readLookBytes(path);
    if (!data)
        return data.error();
    return readLook(data.value());
}

} // namespace gaugectl
