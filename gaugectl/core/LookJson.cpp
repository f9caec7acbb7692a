#include "gaugectl/core/LookJson.h"

#include "gaugectl/core/JsonCodec.h"
#include "gaugectl/format/GaugeBuilder.h"
#include "gaugectl/format/GaugeFields.h"
#include "gaugectl/format/GaugeStream.h"

#include <QFile>

#include <map>
#include <type_traits>
#include <utility>
#include <variant>

namespace gaugectl {

namespace {

using namespace json;
using gaugefmt::FieldForm;

constexpr qsizetype kMaxLookFileSize = qsizetype { 64 } * 1024 * 1024;

// ---- The fields, for both directions -----------------------------------------------------------
// Io is JsonOut with a const owner or JsonIn with a mutable one; both walk the same table of fields.

template <typename Owner>
gaugefmt::FieldRef fieldRef(const gaugefmt::Field<Owner>& f, Owner& owner)
{
    return f.ref(owner);
}

template <typename Owner>
gaugefmt::ConstFieldRef fieldRef(const gaugefmt::Field<Owner>& f, const Owner& owner)
{
    return f.cref(owner);
}

template <typename Io, typename Owner, typename O>
void oneField(Io& io, const gaugefmt::Field<Owner>& f, O& owner)
{
    std::visit(
        [&](auto target) {
            using T = std::remove_const_t<std::remove_pointer_t<decltype(target)>>;
            if constexpr (std::is_same_v<T, uint32_t>) {
                switch (f.form) {
                case FieldForm::Colour: return io.colour(f.key, *target);
                case FieldForm::Flag: return io.flag(f.key, *target);
                case FieldForm::Choice: return io.choice(f.key, *f.choices, *target);
                default: return f.hasUsual ? io.u32Or(f.key, *target, f.usual) : io.u32(f.key, *target);
                }
            } else if constexpr (std::is_same_v<T, float>) {
                io.f32(f.key, *target);
            } else if constexpr (std::is_same_v<T, double>) {
                io.f64(f.key, *target);
            } else if constexpr (std::is_same_v<T, std::string>) {
                io.text(f.key, *target);
            } else {
                io.bytesOr(f.key, target);
            }
        },
        fieldRef(f, owner));
}

// The fields of a table that the JSON form holds, each run of one group as an object of its own.
template <typename Io, typename Owner, typename O>
void tableFields(Io& io, std::span<const gaugefmt::Field<Owner>> table, O& owner)
{
    for (size_t i = 0; i < table.size();) {
        const std::string_view group = table[i].group;
        size_t end = i + 1;
        while (!group.empty() && end < table.size() && table[end].group == group)
            ++end;
        const auto run = table.subspan(i, end - i);
        const auto fields = [&](Io& into) {
            for (const auto& f : run) {
                if (f.form == FieldForm::Derived)
                    continue;
                if constexpr (std::is_same_v<Io, JsonIn>) {
                    if (!f.oldKey.empty())
                        into.acceptOldKey(f.key, f.oldKey);
                }
                oneField(into, f, owner);
            }
        };
        if (group.empty())
            fields(io);
        else
            io.group(group, fields);
        i = end;
    }
}

void readElement(JsonIn& io, gaugefmt::Element& element)
{
    tableFields(io, gaugefmt::elementFields(), element);
    const gaugefmt::ElementKind* found = nullptr;
    for (const gaugefmt::ElementKind& candidate : gaugefmt::elementKinds()) {
        if (!io.has(candidate.key))
            continue;
        if (found)
            return io.context().fail(LookJsonRule::InvalidValue, io.pathOf(candidate.key),
                                     "an element has one payload, and this one has " + std::string(found->key) + " too");
        found = &candidate;
    }
    if (!found) {
        std::string keys;
        for (const gaugefmt::ElementKind& k : gaugefmt::elementKinds())
            keys += (keys.empty() ? "" : ", ") + std::string(k.key);
        io.missing("an element needs one payload, keyed by its kind: " + keys);
        return;
    }
    element = gaugefmt::makeElement(found->kind, std::move(element.name), std::move(element.instanceName));
    io.group(found->key, [&](JsonIn& g) { tableFields(g, gaugefmt::payloadFields(found->kind), element.payload); });
}

std::string elementPath(size_t index)
{
    return "elements[" + std::to_string(index) + "]";
}

// The rules of the element list that readGaugeState would apply to the stream, said in terms of the JSON.
std::optional<LookJsonError> checkElements(const std::vector<gaugefmt::Element>& elements)
{
    std::map<std::string, size_t> instances;
    bool haveLayer = false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const gaugefmt::Element& e = elements[i];
        if ((i == 0) != (e.kind == gaugefmt::kKindRoot))
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i),
                                   i == 0 ? "the first element must be the root" : "a second root" };
        if (e.category == gaugefmt::kCategoryDrawn && !haveLayer)
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i), "a drawn element before any layer" };
        haveLayer = haveLayer || e.kind == gaugefmt::kKindLayer;
        if (const auto [it, added] = instances.emplace(e.instanceName, i); !added)
            return LookJsonError { LookJsonRule::InvalidState, elementPath(i) + ".instanceName",
                                   "instance name \"" + e.instanceName + "\" is " + elementPath(it->second)
                                       + "'s already" };
    }
    if (!haveLayer)
        return LookJsonError { LookJsonRule::InvalidState, "elements", "a gauge needs a layer" };
    return std::nullopt;
}

} // namespace

// ---- Public ------------------------------------------------------------------------------------

std::string_view lookJsonRuleName(LookJsonRule rule)
{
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
    }
    return "error";
}

std::string LookJsonError::message() const
{
    std::string text = path.empty() ? std::string() : path + ": ";
    return text.append(lookJsonRuleName(rule)).append(": ").append(detail);
}

QByteArray gaugeStateToJson(const gaugefmt::GaugeState& state)
{
    JsonText text;
    text.open('{');
    JsonOut io(text);
    tableFields(io, gaugefmt::stateFields(), state);
    text.key("elements");
    text.open('[');
    for (const gaugefmt::Element& element : state.elements) {
        text.item();
        text.open('{');
        JsonOut e(text);
        tableFields(e, gaugefmt::elementFields(), element);
        const gaugefmt::ElementKind* kind = gaugefmt::elementKind(element.kind);
        e.group(kind ? kind->key : std::string_view(),
                [&](JsonOut& g) { tableFields(g, gaugefmt::payloadFields(element.kind), element.payload); });
        text.close('}');
    }
    text.close(']');
    text.close('}');
    return text.finish();
}

LookJsonResult<QByteArray> streamToJson(std::span<const uint8_t> stream)
{
    const auto state = gaugefmt::readGaugeState(stream);
    if (!state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    return gaugeStateToJson(state.value());
}

LookJsonResult<gaugefmt::GaugeState> gaugeStateFromJson(const QByteArray& json)
{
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

    ReadContext cx;
    JsonIn io(cx, document.object(), {});
    gaugefmt::GaugeState state = gaugefmt::makeState(0, 0);
    // An editor's pointer to the schema may stand beside the look.
    if (const auto schema = io.takeOptional("$schema"); schema && !schema->isString())
        wrongType(cx, "$schema", *schema, "a string");
    tableFields(io, gaugefmt::stateFields(), state);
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
            state.elements.emplace_back();
            readElement(element, state.elements.back());
            element.finish();
        }
    }
    io.finish();
    if (cx.error)
        return *cx.error;
    if (auto broken = checkElements(state.elements))
        return *broken;

    gaugefmt::sealGaugeState(state);
    // The checks above are those of the reader; it has the last word on the bytes.
    if (const auto back = gaugefmt::readGaugeState(gaugefmt::writeGaugeState(state)); !back)
        return LookJsonError { LookJsonRule::InvalidState, "elements", back.error().message };
    return state;
}

LookJsonResult<std::vector<uint8_t>> jsonToStream(const QByteArray& json)
{
    auto state = gaugeStateFromJson(json);
    if (!state)
        return state.error();
    return gaugefmt::writeGaugeState(state.value());
}

bool isJsonText(std::span<const uint8_t> bytes)
{
    constexpr std::array<uint8_t, 3> kByteOrderMark { 0xEF, 0xBB, 0xBF };
    if (bytes.size() >= kByteOrderMark.size() && std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), bytes.begin()))
        bytes = bytes.subspan(kByteOrderMark.size());
    const auto first = std::find_if(bytes.begin(), bytes.end(),
                                    [](uint8_t b) { return b != ' ' && b != '\t' && b != '\n' && b != '\r'; });
    return first != bytes.end() && *first == '{';
}

LookJsonResult<std::vector<uint8_t>> readLookFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LookJsonError { LookJsonRule::Unreadable, {}, path.toStdString() + ": " + file.errorString().toStdString() };
    if (file.size() > kMaxLookFileSize)
        return LookJsonError { LookJsonRule::Unreadable, {}, path.toStdString() + ": larger than 64 MiB" };
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LookJsonError { LookJsonRule::Unreadable, {}, path.toStdString() + ": " + file.errorString().toStdString() };
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    if (isJsonText(bytes))
        return jsonToStream(data);
    if (const auto state = gaugefmt::readGaugeState(bytes); !state)
        return LookJsonError { LookJsonRule::InvalidStream, {}, state.error().message };
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace gaugectl
