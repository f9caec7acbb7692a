// The table of fields: it agrees with the bytes the reader walks, and the JSON form it describes
// is well formed (one key once per object, each group in one piece, choices told apart).

#include "gaugectl/format/GaugeBuilder.h"
#include "gaugectl/format/GaugeFields.h"
#include "gaugectl/format/GaugeStream.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace gaugectl::format;

namespace {

// A state with one element of every kind, built from the table's own kinds.
GaugeState everyKind()
{
    GaugeState state = makeState(2646, 2646);
    state.elements.push_back(makeElement(kKindRoot));
    state.elements.push_back(makeElement(kKindLayer, "Layer", "Layer1"));
    for (const ElementKind& kind : elementKinds()) {
        if (kind.category != kCategoryDrawn)
            continue;
        Element element = makeElement(kind.kind, "E", std::string(kind.key));
        if (auto* labels = std::get_if<LabelsPayload>(&element.payload))
            labels->fontFace = "Sans";
        state.elements.push_back(std::move(element));
    }
    sealGaugeState(state);
    return state;
}

struct OffsetRecorder final : FieldTrace {
    struct Field {
        size_t offset;
        std::string name;
    };
    std::vector<std::vector<Field>> payloads;
    bool inPayload = false;
    void section(size_t, std::string_view title) override
    {
        inPayload = title == "payload";
        if (inPayload)
            payloads.emplace_back();
    }
    void field(size_t offset, std::string_view name, const FieldValue&) override
    {
        if (inPayload)
            payloads.back().push_back({ offset, std::string(name) });
    }
};

template <typename Owner>
std::string jsonName(const gaugectl::format::Field<Owner>& f)
{
    return f.key.empty() ? std::string(f.name) : (f.group.empty() ? "" : std::string(f.group) + ".") + std::string(f.key);
}

// Every table checked the same way: keys unique in their object, groups in one piece, each Choice
// with its set.
template <typename Owner>
void expectWellFormed(std::span<const gaugectl::format::Field<Owner>> table, const std::string& what)
{
    std::set<std::string> keys, closedGroups;
    std::string_view group;
    for (const auto& f : table) {
        SCOPED_TRACE(what + ": " + std::string(f.name));
        if (f.group != group) {
            closedGroups.insert(std::string(group));
            group = f.group;
            EXPECT_TRUE(group.empty() || !closedGroups.contains(std::string(group))) << "group " << group << " split";
        }
        if (f.form != FieldForm::Derived) {
            EXPECT_TRUE(keys.insert(jsonName(f)).second) << jsonName(f) << " twice";
        }
        EXPECT_EQ(f.form == FieldForm::Choice, f.choices != nullptr);
        EXPECT_FALSE(f.description.empty());
        EXPECT_NE(f.ref, nullptr);
        EXPECT_NE(f.cref, nullptr);
    }
}

} // namespace

TEST(GaugeFields, PayloadOffsetsAreWhereTheReaderFindsEachField)
{
    const GaugeState state = everyKind();
    const auto bytes = writeGaugeState(state);
    OffsetRecorder trace;
    ASSERT_TRUE(readGaugeState(bytes, &trace));
    ASSERT_EQ(trace.payloads.size(), state.elements.size());
    for (size_t i = 0; i < state.elements.size(); ++i) {
        const auto table = payloadFields(state.elements[i].kind);
        const auto& seen = trace.payloads[i];
        SCOPED_TRACE(kindName(state.elements[i].kind));
        ASSERT_EQ(seen.size(), table.size());
        size_t base = seen.front().offset;
        for (size_t f = 0; f < table.size(); ++f) {
            EXPECT_EQ(seen[f].offset - base, table[f].offset) << seen[f].name;
            EXPECT_EQ(seen[f].name, jsonName(table[f]));
            // After a name the offsets count again from the byte after its NUL.
            if (table[f].stored == StoredType::Text)
                base = seen[f].offset + std::get<LabelsPayload>(state.elements[i].payload).fontFace.size() + 1;
        }
    }
}

TEST(GaugeFields, EveryTableDescribesAWellFormedJsonForm)
{
    expectWellFormed(stateFields(), "state");
    expectWellFormed(elementFields(), "element");
    std::set<std::string_view> kindKeys;
    for (const ElementKind& kind : elementKinds()) {
        EXPECT_TRUE(kindKeys.insert(kind.key).second) << kind.key;
        EXPECT_FALSE(payloadFields(kind.kind).empty()) << kind.key;
        expectWellFormed(payloadFields(kind.kind), std::string(kind.key));
    }
    EXPECT_TRUE(payloadFields(4242).empty());
}

TEST(GaugeFields, ChoicesAreToldApartByCodeAndByName)
{
    for (const FieldChoices* choices : fieldChoiceSets()) {
        std::set<uint32_t> codes;
        std::set<std::string_view> names;
        for (const FieldChoice& c : choices->items) {
            EXPECT_TRUE(codes.insert(c.code).second) << choices->name << " " << c.code;
            EXPECT_TRUE(names.insert(c.name).second) << choices->name << " " << c.name;
            EXPECT_EQ(choiceName(*choices, c.code), c.name);
        }
    }
    EXPECT_EQ(choiceName(*fieldChoiceSets().front(), 4242), "");
}

TEST(GaugeBuilder, ElementsOfEveryKindMakeAStateTheReaderAccepts)
{
    const GaugeState state = everyKind();
    const auto back = readGaugeState(writeGaugeState(state));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(back.value(), state);
    for (const Element& e : state.elements) {
        KindRules rules;
        ASSERT_TRUE(kindRules(e.kind, rules));
        EXPECT_EQ(e.kindAgain, e.kind);
        EXPECT_EQ(e.layoutVersion, rules.layoutVersion);
        EXPECT_EQ(e.category, rules.category);
    }
}
