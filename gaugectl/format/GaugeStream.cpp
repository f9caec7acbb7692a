/*
 * Turns the bytes of a gauge state into a GaugeState and back, with both directions driven by the
 * same field tables so that they agree on order and width. Reading runs in one pass: header, then
 * elements until the end marker, then a trailer that must equal a digest of the first control
 * layer's payload bytes. The decoder carries one failure state, and the reader stops at the first
 * broken rule with an error giving its offset. Writing checks nothing and emits the stored length
 * and trailer as they stand, so an edited state must go through sealGaugeState before
 * writeGaugeState.
 */
#include "gaugectl/format/GaugeStream.h"

#include "gaugectl/format/GaugeBuilder.h"
#include "gaugectl/format/GaugeFields.h"

#include "binfmt/Reader.h"
#include "binfmt/Writer.h"

#include <algorithm>
#include <optional>
#include <set>

namespace gaugectl::format {

namespace {

constexpr std::string_view kFormat = "gauge state";

binfmt::Error refuse(std::string_view rule, size_t offset)
{
    return binfmt::makeError(kFormat, rule, offset);
}

// The name a field goes by in the trace and in a read error: its place in the JSON form where it
// has one ("outline.width"), else its own name.
std::string traceName(std::string_view group, std::string_view key, std::string_view name)
{
    // Without a key the group is ignored as well; a key without a group stands alone, with no
    // leading dot.
    if (key.empty())
        return std::string(name);
    return group.empty() ? std::string(key) : std::string(group) + "." + std::string(key);
}

// Reads the fields of a stream through the bounded reader, naming each for the trace and for the
// error that a read past the end gives.
class Decoder {
public:
    Decoder(std::span<const uint8_t> bytes, FieldTrace* trace) : m_in(bytes, kFormat), m_trace(trace) {}

    size_t position() const { return m_in.position(); }
    size_t remaining() const { return m_in.remaining(); }
    bool failed() const { return m_in.failed(); }
    const binfmt::Error& error() const { return m_in.error(); }
    // Puts a rule broken outside the reader into the reader's own failure state, so callers need
    // to test only failed().
    void fail(const std::string& rule, size_t offset) { m_in.fail(rule, offset); }
    std::optional<uint32_t> peekU32() const { return m_in.peekU32(); }

    void section(std::string_view title)
    {
        if (m_trace && !failed())
            m_trace->section(position(), title);
    }

    // Reads a run of a table's fields into owner. The first failure leaves the target of the
    // failing field as it was.
    template <typename Owner>
    void fields(std::span<const Field<Owner>> table, Owner& owner)
    {
        for (const Field<Owner>& f : table)
            field(f, owner);
    }

    template <typename Owner>
    void field(const Field<Owner>& f, Owner& owner)
    {
        // Once a read has failed, the remaining fields of a table fall through here untouched,
        // which is why fields() loops without a check of its own.
        if (failed())
            return;
        // Taken before the read moves the position, so the trace shows where the field begins.
        const size_t at = position();
        const std::string name = traceName(f.group, f.key, f.name);
        // The type that f.ref yields picks the read. Both kinds of text arrive as the same string
        // target, so those two branches are told apart by f.stored instead.
        std::visit(
            [&](auto target) {
                using T = decltype(target);
                if constexpr (std::is_same_v<T, uint32_t*>) {
                    const uint32_t value = m_in.u32(name);
                    if (failed())
                        return;
                    *target = value;
                    if (f.form == FieldForm::Colour)
                        report(at, name, ColourValue { value });
                    else
                        report(at, name, value);
                } else if constexpr (std::is_same_v<T, float*>) {
                    // The read is an argument, so it has finished by the time store() tests
                    // failed(); a failed read therefore never reaches the target.
                    store(at, name, target, m_in.f32(name));
                } else if constexpr (std::is_same_v<T, double*>) {
                    store(at, name, target, m_in.f64(name));
                } else if constexpr (std::is_same_v<T, std::span<uint8_t>>) {
                    // The target's own size sets how many bytes are asked for, so the copy below
                    // fills it exactly.
                    const auto bytes = m_in.bytes(target.size(), name);
                    if (failed())
                        return;
                    std::copy(bytes.begin(), bytes.end(), target.begin());
                    report(at, name, std::span<const uint8_t>(target));
                } else if (f.stored == StoredType::FixedText) {
                    // The bytes up to the first NUL, or all of them.
                    const auto bytes = m_in.bytes(f.size, name);
                    if (failed())
                        return;
                    target->assign(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t { 0 }));
                    report(at, name, std::string_view(*target));
                } else {
                    // Read byte-wise up to its NUL, which must come before the end of the bytes.
                    const auto bytes = m_in.untilNul(name);
                    if (failed())
                        return;
                    target->assign(bytes.begin(), bytes.end());
                    report(at, name, std::string_view(*target));
                }
            },
            f.ref(owner));
    }

    void u32(std::string_view name, uint32_t& value)
    {
        const size_t at = position();
        store(at, name, &value, m_in.u32(name));
    }

    template <size_t N>
    void raw(std::string_view name, std::array<uint8_t, N>& value)
    {
        const size_t at = position();
        const auto read = m_in.array<N>(name);
        if (!failed()) {
            value = read;
            report(at, name, std::span<const uint8_t>(value));
        }
    }

private:
    template <typename T>
    void store(size_t at, std::string_view name, T* target, T value)
    {
        if (failed())
            return;
        *target = value;
        report(at, name, value);
    }

    // The name is often a string local to field(), so a trace that keeps it beyond the call needs
    // its own copy.
    void report(size_t at, std::string_view name, const FieldValue& value)
    {
        if (m_trace)
            m_trace->field(at, name, value);
    }

    binfmt::Reader m_in;
    // Borrowed from the caller; null means that nothing is traced.
    FieldTrace* m_trace = nullptr;
};

// Appends little-endian fields from the same tables as the decoder reads.
class Encoder {
public:
    // Appends to the caller's vector, which must outlive the encoder.
    explicit Encoder(std::vector<uint8_t>& out) : m_out(out) {}

    template <typename Owner>
    void fields(std::span<const Field<Owner>> table, const Owner& owner)
    {
        for (const Field<Owner>& f : table)
            field(f, owner);
    }

    template <typename Owner>
    void field(const Field<Owner>& f, const Owner& owner)
    {
        // These branches mirror those in Decoder::field. A new field type needs a branch in both,
        // or the written bytes will no longer read back.
        std::visit(
            [&](auto source) {
                using T = decltype(source);
                if constexpr (std::is_same_v<T, const uint32_t*>) {
                    m_out.u32(*source);
                } else if constexpr (std::is_same_v<T, const float*>) {
                    m_out.f32(*source);
                } else if constexpr (std::is_same_v<T, const double*>) {
                    m_out.f64(*source);
                } else if constexpr (std::is_same_v<T, std::span<const uint8_t>>) {
                    m_out.bytes(source);
                } else if (f.stored == StoredType::FixedText) {
                    // Keeps the last byte for a NUL and cuts longer text. With a size of 8, "AB"
                    // gives 2 characters and 6 zeros, while 10 characters give the first 7 and 1
                    // zero. The size must be at least 1.
                    const size_t used = std::min<size_t>(source->size(), f.size - 1);
                    m_out.bytes(std::span(reinterpret_cast<const uint8_t*>(source->data()), used));
                    m_out.zeros(f.size - used);
                } else {
                    m_out.bytes(std::span(reinterpret_cast<const uint8_t*>(source->data()), source->size()));
                    m_out.u8(0);
                }
            },
            f.cref(owner));
    }

    void u32(uint32_t value) { m_out.u32(value); }
    void raw(std::span<const uint8_t> bytes) { m_out.bytes(bytes); }

private:
    binfmt::Writer m_out;
};

// Reads a payload after checking that its fixed part is there: all of it up front, or, for a
// payload with a name inside, the part before the name and then the part after it.
Payload readPayload(Decoder& in, const ElementKind& info)
{
    // The payload is made for this kind before anything is read, because the table's fields write
    // into an existing object.
    Payload payload = makeElement(info.kind).payload;
    const std::span<const PayloadField> table = payloadFields(info.kind);
    // The text field splits the table in two. With none, text is the end of the table and the
    // first run below covers every field.
    const auto text = std::find_if(table.begin(), table.end(), [](const PayloadField& f) { return f.stored == StoredType::Text; });
    const size_t start = in.position();
    // Sums the fixed sizes of a run and fails the decoder if fewer bytes remain. With a name in
    // the table, the message counts from the payload's start: if it began at 100 and reading
    // stands at 113 with 3 bytes left, it reports 16. The extra 1 in the needed size is the NUL
    // that even an empty name takes.
    const auto fits = [&](auto first, auto last) {
        size_t size = 0;
        for (auto f = first; f != last; ++f)
            size += f->size;
        if (in.remaining() >= size)
            return true;
        if (text == table.end())
            in.fail("short payload: " + std::string(info.name) + " needs " + std::to_string(info.payloadSize)
                        + " bytes, " + std::to_string(in.remaining()) + " left",
                    in.position());
        else
            in.fail("short payload: " + std::string(info.name) + " needs at least "
                        + std::to_string(info.payloadSize + 1) + " bytes, "
                        + std::to_string(in.remaining() + in.position() - start) + " left",
                    start);
        return false;
    };
    if (!fits(table.begin(), text))
        return payload;
    in.fields(std::span(table.begin(), text), payload);
    if (text == table.end() || in.failed())
        return payload;
    in.field(*text, payload);
    // The second run can be checked only now, since the name's length is unknown until its NUL has
    // been found.
    if (in.failed() || !fits(text + 1, table.end()))
        return payload;
    in.fields(std::span(text + 1, table.end()), payload);
    return payload;
}

// The state's fields up to the element list, split where the reader checks the first part.
constexpr size_t kStateFieldsBeforeSignature = 7;
// Kind, repeated kind, layout version and category, which the reader checks before it reads the
// names. The error offsets of start + 4, + 8 and + 12 rely on this order too.
constexpr size_t kElementFieldsBeforeNames = 4;

// 128-bit FNV-1a over bytes, kept as two 64-bit halves.
std::array<uint8_t, 16> fnv1a128(std::span<const uint8_t> bytes)
{
    // Empty input skips the loop and gives these two halves as its digest.
    uint64_t hi = 0x6c62272e07bb0142ULL;
    uint64_t lo = 0x62b821756295c58dULL;
    // The prime is 2^88 + 0x13b: multiplying by it is a shift by 88 plus a multiplication by 0x13b.
    constexpr uint64_t kLow = 0x13b;
    for (const uint8_t b : bytes) {
        lo ^= b;
        // The low half is multiplied in 32-bit pieces, since a full 64-bit product would lose its
        // upper bits. For lo = 2^63, t is 0 and u is 0x9d80000000, so productLo is 2^63 and 0x9d
        // passes to the high half.
        const uint64_t t = (lo & 0xffffffffULL) * kLow;
        const uint64_t u = (lo >> 32) * kLow;
        const uint64_t productLo = t + (u << 32);
        // An unsigned sum smaller than one of its terms has wrapped, which means one carry into
        // the high half.
        const uint64_t carry = productLo < t ? 1 : 0;
        const uint64_t productHi = (u >> 32) + carry + hi * kLow;
        // A shift by 88 moves the low half up by 64 + 24 bits, so it lands here shifted by 24, and
        // the old high half leaves the 128 bits altogether. This needs lo from before the
        // multiplication, so lo is replaced only afterwards.
        hi = productHi + (lo << 24);
        lo = productLo;
    }
    std::array<uint8_t, 16> digest {};
    // Least significant byte first, low half before high: digest[0] is the lowest byte of lo and
    // digest[15] the top byte of hi.
    for (size_t i = 0; i < 8; ++i) {
        digest[i] = static_cast<uint8_t>(lo >> (8 * i));
        digest[8 + i] = static_cast<uint8_t>(hi >> (8 * i));
    }
    return digest;
}

} // namespace

// The fallback matters to the reader, which titles an element's trace section before it has
// refused an unknown kind.
std::string_view kindName(uint32_t kind)
{
    const ElementKind* info = elementKind(kind);
    return info ? info->name : "unknown";
}

// Leaves rules unchanged when the kind is unknown.
bool kindRules(uint32_t kind, KindRules& rules)
{
    const ElementKind* info = elementKind(kind);
    if (!info)
        return false;
    rules = { info->layoutVersion, info->category };
    return true;
}

binfmt::Result<GaugeState> readGaugeState(std::span<const uint8_t> bytes)
{
    return readGaugeState(bytes, nullptr);
}

binfmt::Result<GaugeState> readGaugeState(std::span<const uint8_t> bytes, FieldTrace* trace)
{
    Decoder in(bytes, trace);
    GaugeState state;

    in.section("header");
    in.fields(stateFields().first(kStateFieldsBeforeSignature), state);
    if (in.failed())
        return in.error();
    if (state.formatVersion != kFormatVersion)
        return refuse("format version " + std::to_string(state.formatVersion) + " is not " + std::to_string(kFormatVersion), 0);
    // Compared with the real size of the buffer, so a cut or extended input is refused before any
    // element is read. If counting began at byte 12, a state of 200 bytes would have to carry 188.
    if (state.lengthAfter != bytes.size() - kLengthCountsFrom)
        return refuse("length " + std::to_string(state.lengthAfter) + " is not the "
                          + std::to_string(bytes.size() - kLengthCountsFrom) + " bytes that follow it",
                      kLengthFieldOffset);
    in.fields(stateFields().subspan(kStateFieldsBeforeSignature), state);
    if (in.failed())
        return in.error();
    if (state.signature != kSignature)
        return refuse("another signature", kSignatureOffset);

    // The element list: kinds until the end marker. The root comes first, and a control layer
    // before any drawn element; every element consumes at least its header, so the loop ends.
    std::set<std::string> instanceNames;
    // A view into the caller's bytes, set once for the first control layer and hashed at the end.
    std::span<const uint8_t> layerBytes;
    bool haveLayer = false;
    for (;;) {
        const size_t start = in.position();
        // Only a look ahead: the kind is read again as the element's first field, and the end
        // marker is consumed after the loop.
        const std::optional<uint32_t> peeked = in.peekU32();
        if (!peeked)
            return refuse("no end marker", start);
        const uint32_t kind = *peeked;
        if (kind == kEndMarker)
            break;

        const ElementKind* info = elementKind(kind);
        in.section("element " + std::to_string(state.elements.size()) + ": " + std::string(kindName(kind)));
        Element element;
        in.fields(elementFields().first(kElementFieldsBeforeNames), element);
        if (in.failed())
            return in.error();
        // Tested after the header fields are read, so a trace still shows the header of the
        // refused element. From here on info is not null.
        if (!info)
            return refuse("unknown element kind " + std::to_string(kind), start);
        if (element.kindAgain != element.kind)
            return refuse("repeated kind " + std::to_string(element.kindAgain) + " is not kind " + std::to_string(kind),
                          start + 4);
        if (element.layoutVersion != info->layoutVersion)
            return refuse("layout version " + std::to_string(element.layoutVersion) + " does not fit kind "
                              + std::to_string(kind),
                          start + 8);
        if (element.category != info->category)
            return refuse("category " + std::to_string(element.category) + " does not fit kind " + std::to_string(kind),
                          start + 12);
        // One comparison covers two rules: the first element must be a root, and a later one must
        // not be. It fails when the list is empty without a root, or not empty with one.
        if (state.elements.empty() != (element.category == kCategoryRoot))
            return refuse(state.elements.empty() ? "first element is not the root" : "a second root", start);
        if (element.category == kCategoryDrawn && !haveLayer)
            return refuse("drawn element before any control layer", start);

        in.fields(elementFields().subspan(kElementFieldsBeforeNames), element);
        if (in.failed())
            return in.error();
        // The set keeps its own copy, as the element is moved into the state below. The offset
        // skips the header, the name and the name's NUL: after "dial", that is the header size
        // plus 5.
        if (!instanceNames.insert(element.instanceName).second)
            return refuse("instance name \"" + element.instanceName + "\" used twice",
                          start + kElementHeaderSize + element.name.size() + 1);

        const size_t payloadStart = in.position();
        in.section("payload");
        element.payload = readPayload(in, *info);
        if (in.failed())
            return in.error();
        // Later control layers are read and stored like any element, but the trailer covers only
        // the first.
        if (element.kind == kKindLayer && !haveLayer) {
            layerBytes = bytes.subspan(payloadStart, kLayerPayloadSize);
            haveLayer = true;
        }
        state.elements.push_back(std::move(element));
    }

    // The marker has only been peeked at, so this is its first byte, and the trailer starts 4
    // bytes further on.
    const size_t endMarker = in.position();
    if (!haveLayer)
        return refuse("no control layer before the end marker", endMarker);
    in.section("end marker");
    uint32_t marker = 0;
    // The value is already known from the peek; this read moves past it and puts it in the trace.
    in.u32("end marker", marker);
    in.section("trailer");
    in.raw("trailer", state.trailer);
    if (in.failed())
        return in.error();
    // The length check cannot catch this, because a length that counts the surplus bytes still
    // matches the buffer.
    if (in.remaining() != 0)
        return refuse(std::to_string(in.remaining()) + " bytes after the trailer", in.position());
    // Compares against the input bytes themselves, not against a fresh encoding of the decoded
    // layer.
    if (state.trailer != fnv1a128(layerBytes))
        return refuse("trailer does not match the control layer", endMarker + 4);
    return state;
}

// Each element's kind selects the table for its payload, so the two must belong together. The
// length and trailer are written as stored, even if the state has changed since they were set.
std::vector<uint8_t> writeGaugeState(const GaugeState& state)
{
    std::vector<uint8_t> bytes;
    Encoder out(bytes);
    out.fields(stateFields(), state);
    for (const Element& element : state.elements) {
        out.fields(elementFields(), element);
        out.fields(payloadFields(element.kind), element.payload);
    }
    out.u32(kEndMarker);
    out.raw(state.trailer);
    return bytes;
}

// Encodes the layer's payload just as writeGaugeState does and hashes the result. Without a layer,
// or if the element found holds another payload type, the digest is that of empty input.
std::array<uint8_t, 16> stateTrailer(const GaugeState& state)
{
    std::vector<uint8_t> layerBytes;
    const Element* layer = state.findByKind(kKindLayer);
    if (layer && std::holds_alternative<LayerPayload>(layer->payload)) {
        Encoder out(layerBytes);
        out.fields(payloadFields(kKindLayer), layer->payload);
    }
    return fnv1a128(layerBytes);
}

// Call this after the last change to the state. The trailer depends only on the layer, and the
// length only on the encoded size, which neither value affects because both fields have a fixed
// width; the zero set first therefore does not disturb the measurement.
void sealGaugeState(GaugeState& state)
{
    state.lengthAfter = 0;
    state.trailer = stateTrailer(state);
    // Encodes the whole state just to measure it, as names of varying length make the size depend
    // on the content.
    const size_t size = writeGaugeState(state).size();
    state.lengthAfter = static_cast<uint32_t>(size - kLengthCountsFrom);
}

} // namespace gaugectl::format
