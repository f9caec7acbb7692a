#include "gaugectl/format/GaugeStream.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>

namespace gaugefmt {

namespace {

// What the format fixes for each element kind.
struct KindInfo {
    uint32_t kind;
    uint32_t category;
    uint32_t layoutVersion;
    size_t payloadSize;   // for the scale labels, the part besides the font name
    std::string_view name;
};

constexpr std::array<KindInfo, 10> kKinds { {
    { kKindRoot, kCategoryRoot, 1, kRootPayloadSize, "root" },
    { kKindLayer, kCategoryLayer, 2, kLayerPayloadSize, "control layer" },
    { kKindNeedle, kCategoryDrawn, 1, kNeedlePayloadSize, "needle" },
    { kKindCap, kCategoryDrawn, 1, kCapPayloadSize, "cap" },
    { kKindRange, kCategoryDrawn, 2, kBandPayloadSize, "range" },
    { kKindLabels, kCategoryDrawn, 1, kLabelsFixedPayloadSize, "scale labels" },
    { kKindMarks, kCategoryDrawn, 1, kMarksPayloadSize, "scale marks" },
    { kKindScaleBackground, kCategoryDrawn, 2, kBandPayloadSize, "scale background" },
    { kKindBackground, kCategoryDrawn, 1, kBackgroundPayloadSize, "background" },
    { kKindBackgroundAlt, kCategoryDrawn, 1, kBackgroundPayloadSize, "background, second form" },
} };

const KindInfo* kindInfo(uint32_t kind)
{
    const auto it = std::find_if(kKinds.begin(), kKinds.end(), [&](const KindInfo& k) { return k.kind == kind; });
    return it == kKinds.end() ? nullptr : &*it;
}

std::string offsetText(size_t offset)
{
    return " at offset " + std::to_string(offset);
}

// Reads little-endian fields from a byte span. Every read checks what is left; the first failure
// sticks, and every later read is a no-op that leaves its target untouched, so a caller may read a
// group of fields and test failed() once before it acts on their values.
class Decoder {
public:
    Decoder(std::span<const uint8_t> bytes, FieldTrace* trace) : m_bytes(bytes), m_trace(trace) {}

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_bytes.size() - m_pos; }
    bool failed() const { return m_error.has_value(); }
    StreamError error() const { return *m_error; }

    void fail(const std::string& rule, size_t offset)
    {
        if (!m_error)
            m_error = StreamError { "gauge state: " + rule + offsetText(offset), offset };
    }

    void section(std::string_view title)
    {
        if (m_trace && !failed())
            m_trace->section(m_pos, title);
    }

    // The next 32-bit word without consuming it; false when fewer than four bytes are left.
    bool peekU32(uint32_t& value) const
    {
        if (failed() || remaining() < 4)
            return false;
        value = le32(m_pos);
        return true;
    }

    void u32(std::string_view name, uint32_t& value)
    {
        size_t at = 0;
        if (take(name, 4, at)) {
            value = le32(at);
            report(at, name, value);
        }
    }

    void f32(std::string_view name, float& value)
    {
        size_t at = 0;
        if (take(name, 4, at)) {
            value = std::bit_cast<float>(le32(at));
            report(at, name, value);
        }
    }

    void f64(std::string_view name, double& value)
    {
        size_t at = 0;
        if (take(name, 8, at)) {
            value = std::bit_cast<double>(static_cast<uint64_t>(le32(at)) | static_cast<uint64_t>(le32(at + 4)) << 32);
            report(at, name, value);
        }
    }

    void colour(std::string_view name, Argb& value)
    {
        size_t at = 0;
        if (take(name, 4, at)) {
            value = le32(at);
            report(at, name, ColourValue { value });
        }
    }

    template <size_t N>
    void raw(std::string_view name, std::array<uint8_t, N>& value)
    {
        size_t at = 0;
        if (take(name, N, at)) {
            std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), N, value.begin());
            report(at, name, std::span<const uint8_t>(value));
        }
    }

    // A string read byte-wise up to its NUL, which must come before the end of the bytes.
    void text(std::string_view name, std::string& value)
    {
        if (failed())
            return;
        const auto rest = m_bytes.subspan(m_pos);
        const auto nul = std::find(rest.begin(), rest.end(), uint8_t { 0 });
        if (nul == rest.end()) {
            fail(std::string(name) + " not ended by NUL", m_pos);
            return;
        }
        const size_t at = m_pos;
        value.assign(rest.begin(), nul);
        m_pos += value.size() + 1;
        report(at, name, std::string_view(value));
    }

    // A string in a field of fixed size: the bytes up to the first NUL, or all of them.
    void fixedText(std::string_view name, std::string& value, size_t size)
    {
        size_t at = 0;
        if (take(name, size, at)) {
            const auto field = m_bytes.subspan(at, size);
            value.assign(field.begin(), std::find(field.begin(), field.end(), uint8_t { 0 }));
            report(at, name, std::string_view(value));
        }
    }

private:
    bool take(std::string_view name, size_t size, size_t& at)
    {
        if (failed())
            return false;
        if (remaining() < size) {
            fail("stream ends inside " + std::string(name), m_pos);
            return false;
        }
        at = m_pos;
        m_pos += size;
        return true;
    }

    uint32_t le32(size_t at) const
    {
        return static_cast<uint32_t>(m_bytes[at]) | static_cast<uint32_t>(m_bytes[at + 1]) << 8
            | static_cast<uint32_t>(m_bytes[at + 2]) << 16 | static_cast<uint32_t>(m_bytes[at + 3]) << 24;
    }

    void report(size_t at, std::string_view name, const FieldValue& value)
    {
        if (m_trace)
            m_trace->field(at, name, value);
    }

    std::span<const uint8_t> m_bytes;
    FieldTrace* m_trace = nullptr;
    size_t m_pos = 0;
    std::optional<StreamError> m_error;
};

// Appends little-endian fields; the same calls as the decoder, so that one field list serves both.
class Encoder {
public:
    explicit Encoder(std::vector<uint8_t>& out) : m_out(out) {}

    void u32(std::string_view, uint32_t value) { put32(value); }
    void f32(std::string_view, float value) { put32(std::bit_cast<uint32_t>(value)); }
    void f64(std::string_view, double value)
    {
        const auto bits = std::bit_cast<uint64_t>(value);
        put32(static_cast<uint32_t>(bits));
        put32(static_cast<uint32_t>(bits >> 32));
    }
    void colour(std::string_view, Argb value) { put32(value); }

    template <size_t N>
    void raw(std::string_view, const std::array<uint8_t, N>& value)
    {
        m_out.insert(m_out.end(), value.begin(), value.end());
    }

    void text(std::string_view, const std::string& value)
    {
        m_out.insert(m_out.end(), value.begin(), value.end());
        m_out.push_back(0);
    }

    void fixedText(std::string_view, const std::string& value, size_t size)
    {
        const size_t used = std::min(value.size(), size - 1);
        m_out.insert(m_out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(used));
        m_out.insert(m_out.end(), size - used, uint8_t { 0 });
    }

private:
    void put32(uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_out.push_back(static_cast<uint8_t>(v >> shift));
    }

    std::vector<uint8_t>& m_out;
};

// The payload layouts, each written once and used by the reader (Io = Decoder, non-const payload)
// and the writer (Io = Encoder, const payload), so the two cannot drift apart.

template <typename Io, typename Lead>
void leadFields(Io& io, Lead& lead)
{
    io.raw("reserved", lead.reserved);
    io.u32("word 16", lead.five);
}

template <typename Io, typename Run>
void outlineFields(Io& io, Run& run)
{
    io.u32("outline: 1", run.one);
    io.u32("outline: style code", run.style);
    io.f32("outline: line width", run.width);
    io.colour("outline: line colour", run.color);
}

template <typename Io, typename Run>
void fillFields(Io& io, Run& run)
{
    io.u32("fill: 1", run.one);
    io.u32("fill: 0", run.zero);
    io.u32("fill: type code", run.type);
    io.colour("fill: first colour", run.color1);
    io.colour("fill: second colour", run.color2);
    io.u32("fill: 100", run.hundred);
}

template <typename Io, typename P>
void rootFields(Io& io, P& p)
{
    io.f32("left", p.left);
    io.f32("top", p.top);
    io.f32("width", p.width);
    io.f32("height", p.height);
}

template <typename Io, typename P>
void layerFields(Io& io, P& p)
{
    io.f32("dial left %", p.left);
    io.f32("dial top %", p.top);
    io.f32("dial width %", p.width);
    io.f32("dial height %", p.height);
    io.f64("start angle", p.startAngle);
    io.f64("sweep", p.sweep);
    io.f64("scale minimum", p.minimum);
    io.f64("scale maximum", p.maximum);
    io.u32("major mark count", p.majorCount);
    io.u32("word 52", p.word52);
}

// Needle and cap; the needle goes on with two doubles after the cap's last field.
template <typename Io, typename P>
void pointerFields(Io& io, P& p, bool needle)
{
    leadFields(io, p.lead);
    outlineFields(io, p.outline);
    fillFields(io, p.fill);
    io.u32("word 60", p.word60);
    io.raw("reserved 64", p.reserved64);
    io.f32("float 80", p.f80);
    io.f32("float 84", p.f84);
    io.u32("word 88", p.word88);
    io.f32("float 92", p.f92);
    io.f32("float 96", p.f96);
    io.colour("colour 100", p.color100);
    io.f64("double 104", p.d104);
    if (needle) {
        io.f64("double 112", p.d112);
        io.f64("double 120", p.d120);
    }
}

// Range and scale background.
template <typename Io, typename P>
void bandFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    io.u32("word 20", p.word20);
    io.f64("double 24", p.d24);
    io.f64("double 32", p.d32);
    io.f64("double 40", p.d40);
    io.f64("double 48", p.d48);
    io.f64("double 56", p.d56);
    io.f64("double 64", p.d64);
    outlineFields(io, p.outline);
    fillFields(io, p.fill);
    io.f64("double 112", p.d112);
    io.f64("double 120", p.d120);
    io.f64("double 128", p.d128);
    io.u32("word 136", p.word136);
}

// The scale labels' fixed part up to the font name, then the font name, then the rest.
template <typename Io, typename P>
void labelsLeadFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    io.u32("word 20", p.word20);
}

template <typename Io, typename P>
void labelsTailFields(Io& io, P& p)
{
    io.colour("text colour", p.textColor);
    io.f64("text size", p.textSize);
    io.u32("F+12", p.word12);
    io.f64("F+16", p.d16);
    io.u32("F+24", p.word24);
    io.u32("F+28", p.word28);
    io.u32("F+32", p.word32);
    io.u32("F+36", p.word36);
    io.u32("F+40", p.word40);
    io.u32("F+44", p.word44);
}

template <typename Io, typename P>
void marksFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    outlineFields(io, p.outline);
    fillFields(io, p.fill);
    io.u32("word 60", p.word60);
    io.u32("word 64", p.word64);
    io.u32("word 68", p.word68);
    io.u32("word 72", p.word72);
    io.u32("word 76", p.word76);
    io.f64("double 80", p.d80);
    io.f64("double 88", p.d88);
    io.f64("double 96", p.d96);
    io.u32("word 104", p.word104);
    io.u32("word 108", p.word108);
    io.u32("word 112", p.word112);
}

// Background, both forms: offsets 36 to 63 are the face run.
template <typename Io, typename P>
void backgroundFields(Io& io, P& p)
{
    leadFields(io, p.lead);
    outlineFields(io, p.outline);
    io.u32("face: 1", p.word36);
    io.u32("face: 0", p.word40);
    io.u32("face: type code", p.word44);
    io.colour("face: first colour", p.color48);
    io.colour("face: second colour", p.color52);
    io.u32("face: word 56", p.word56);
    io.u32("face: word 60", p.word60);
    fillFields(io, p.fill);
    io.u32("word 88", p.word88);
    io.f64("double 92", p.d92);
    io.raw("bytes 100", p.bytes100);
}

template <typename Io, typename E>
void elementHeaderFields(Io& io, E& e)
{
    io.u32("kind", e.kind);
    io.u32("kind again", e.kindAgain);
    io.u32("layout version", e.layoutVersion);
    io.u32("category", e.category);
}

template <typename Io, typename E>
void elementNameFields(Io& io, E& e)
{
    io.text("name", e.name);
    io.text("instance name", e.instanceName);
}

template <typename Io, typename S>
void headerFields(Io& io, S& s)
{
    io.u32("format version", s.formatVersion);
    io.u32("width, HIMETRIC", s.widthHimetric);
    io.u32("height, HIMETRIC", s.heightHimetric);
    io.u32("word 12", s.word12);
    io.u32("word 16", s.word16);
    io.u32("word 20", s.word20);
    io.u32("length after offset 24", s.lengthAfter);
}

template <typename Io, typename S>
void signatureFields(Io& io, S& s)
{
    io.fixedText("signature", s.signature, kSignatureSize);
    io.u32("word 78", s.word78);
    io.u32("word 82", s.word82);
}

// Reads a fixed-size payload after checking that all of it is there.
template <typename P, typename Fields>
Payload readFixedPayload(Decoder& in, const KindInfo& info, Fields fields)
{
    P payload;
    if (in.remaining() < info.payloadSize) {
        in.fail("short payload: " + std::string(info.name) + " needs " + std::to_string(info.payloadSize)
                    + " bytes, " + std::to_string(in.remaining()) + " left",
                in.position());
        return payload;
    }
    [[maybe_unused]] const size_t start = in.position();
    fields(in, payload);
    assert(in.position() - start == info.payloadSize);
    return payload;
}

Payload readLabelsPayload(Decoder& in, const KindInfo& info)
{
    LabelsPayload payload;
    const size_t start = in.position();
    const auto shortPayload = [&] {
        in.fail("short payload: " + std::string(info.name) + " needs at least "
                    + std::to_string(info.payloadSize + 1) + " bytes, "
                    + std::to_string(in.remaining() + in.position() - start) + " left",
                start);
    };
    if (in.remaining() < kLabelsFontOffset) {
        shortPayload();
        return payload;
    }
    labelsLeadFields(in, payload);
    in.text("font face name", payload.fontFace);
    if (in.failed())
        return payload;
    if (in.remaining() < info.payloadSize - kLabelsFontOffset) {
        shortPayload();
        return payload;
    }
    labelsTailFields(in, payload);
    return payload;
}

Payload readPayload(Decoder& in, const KindInfo& info)
{
    switch (info.kind) {
    case kKindRoot:
        return readFixedPayload<RootPayload>(in, info, [](Decoder& d, RootPayload& p) { rootFields(d, p); });
    case kKindLayer:
        return readFixedPayload<LayerPayload>(in, info, [](Decoder& d, LayerPayload& p) { layerFields(d, p); });
    case kKindNeedle:
    case kKindCap: {
        const bool needle = info.kind == kKindNeedle;
        return readFixedPayload<PointerPayload>(in, info,
                                                [needle](Decoder& d, PointerPayload& p) { pointerFields(d, p, needle); });
    }
    case kKindRange:
    case kKindScaleBackground:
        return readFixedPayload<BandPayload>(in, info, [](Decoder& d, BandPayload& p) { bandFields(d, p); });
    case kKindLabels:
        return readLabelsPayload(in, info);
    case kKindMarks:
        return readFixedPayload<MarksPayload>(in, info, [](Decoder& d, MarksPayload& p) { marksFields(d, p); });
    default:
        assert(info.kind == kKindBackground || info.kind == kKindBackgroundAlt);
        return readFixedPayload<BackgroundPayload>(in, info,
                                                   [](Decoder& d, BackgroundPayload& p) { backgroundFields(d, p); });
    }
}

void writePayload(Encoder& out, const Element& element)
{
    struct Writer {
        Encoder& out;
        bool needle;
        void operator()(const RootPayload& p) { rootFields(out, p); }
        void operator()(const LayerPayload& p) { layerFields(out, p); }
        void operator()(const PointerPayload& p) { pointerFields(out, p, needle); }
        void operator()(const BandPayload& p) { bandFields(out, p); }
        void operator()(const LabelsPayload& p)
        {
            labelsLeadFields(out, p);
            out.text("font face name", p.fontFace);
            labelsTailFields(out, p);
        }
        void operator()(const MarksPayload& p) { marksFields(out, p); }
        void operator()(const BackgroundPayload& p) { backgroundFields(out, p); }
    };
    std::visit(Writer { out, element.kind == kKindNeedle }, element.payload);
}

// 128-bit FNV-1a over bytes, kept as two 64-bit halves.
std::array<uint8_t, 16> fnv1a128(std::span<const uint8_t> bytes)
{
    uint64_t hi = 0x6c62272e07bb0142ULL;
    uint64_t lo = 0x62b821756295c58dULL;
    // The prime is 2^88 + 0x13b: multiplying by it is a shift by 88 plus a multiplication by 0x13b.
    constexpr uint64_t kLow = 0x13b;
    for (const uint8_t b : bytes) {
        lo ^= b;
        const uint64_t t = (lo & 0xffffffffULL) * kLow;
        const uint64_t u = (lo >> 32) * kLow;
        const uint64_t productLo = t + (u << 32);
        const uint64_t carry = productLo < t ? 1 : 0;
        const uint64_t productHi = (u >> 32) + carry + hi * kLow;
        hi = productHi + (lo << 24);
        lo = productLo;
    }
    std::array<uint8_t, 16> digest {};
    for (size_t i = 0; i < 8; ++i) {
        digest[i] = static_cast<uint8_t>(lo >> (8 * i));
        digest[8 + i] = static_cast<uint8_t>(hi >> (8 * i));
    }
    return digest;
}

} // namespace

std::string_view kindName(uint32_t kind)
{
    const KindInfo* info = kindInfo(kind);
    return info ? info->name : "unknown";
}

Result<GaugeState> readGaugeState(std::span<const uint8_t> bytes)
{
    return readGaugeState(bytes, nullptr);
}

Result<GaugeState> readGaugeState(std::span<const uint8_t> bytes, FieldTrace* trace)
{
    Decoder in(bytes, trace);
    GaugeState state;

    in.section("header");
    headerFields(in, state);
    if (in.failed())
        return in.error();
    if (state.formatVersion != kFormatVersion)
        return StreamError { "gauge state: format version " + std::to_string(state.formatVersion) + " is not "
                                 + std::to_string(kFormatVersion) + offsetText(0),
                             0 };
    if (state.lengthAfter != bytes.size() - kLengthCountsFrom)
        return StreamError { "gauge state: length " + std::to_string(state.lengthAfter) + " is not the "
                                 + std::to_string(bytes.size() - kLengthCountsFrom) + " bytes that follow it"
                                 + offsetText(kLengthFieldOffset),
                             kLengthFieldOffset };
    signatureFields(in, state);
    if (in.failed())
        return in.error();
    if (state.signature != kSignature)
        return StreamError { "gauge state: another signature" + offsetText(kSignatureOffset), kSignatureOffset };

    // The element list: kinds until the end marker. The root comes first, and a control layer
    // before any drawn element; every element consumes at least its header, so the loop ends.
    std::set<std::string> instanceNames;
    std::span<const uint8_t> layerBytes;
    bool haveLayer = false;
    for (;;) {
        const size_t start = in.position();
        uint32_t kind = 0;
        if (!in.peekU32(kind))
            return StreamError { "gauge state: no end marker" + offsetText(start), start };
        if (kind == kEndMarker)
            break;

        const KindInfo* info = kindInfo(kind);
        in.section("element " + std::to_string(state.elements.size()) + ": " + std::string(kindName(kind)));
        Element element;
        elementHeaderFields(in, element);
        if (in.failed())
            return in.error();
        if (!info)
            return StreamError { "gauge state: unknown element kind " + std::to_string(kind) + offsetText(start), start };
        if (element.kindAgain != element.kind)
            return StreamError { "gauge state: repeated kind " + std::to_string(element.kindAgain) + " is not kind "
                                     + std::to_string(kind) + offsetText(start + 4),
                                 start + 4 };
        if (element.layoutVersion != info->layoutVersion)
            return StreamError { "gauge state: layout version " + std::to_string(element.layoutVersion)
                                     + " does not fit kind " + std::to_string(kind) + offsetText(start + 8),
                                 start + 8 };
        if (element.category != info->category)
            return StreamError { "gauge state: category " + std::to_string(element.category) + " does not fit kind "
                                     + std::to_string(kind) + offsetText(start + 12),
                                 start + 12 };
        if (state.elements.empty() != (element.category == kCategoryRoot))
            return StreamError { std::string("gauge state: ")
                                     + (state.elements.empty() ? "first element is not the root" : "a second root")
                                     + offsetText(start),
                                 start };
        if (element.category == kCategoryDrawn && !haveLayer)
            return StreamError { "gauge state: drawn element before any control layer" + offsetText(start), start };

        elementNameFields(in, element);
        if (in.failed())
            return in.error();
        if (!instanceNames.insert(element.instanceName).second)
            return StreamError { "gauge state: instance name \"" + element.instanceName + "\" used twice"
                                     + offsetText(start + kElementHeaderSize + element.name.size() + 1),
                                 start + kElementHeaderSize + element.name.size() + 1 };

        const size_t payloadStart = in.position();
        in.section("payload");
        element.payload = readPayload(in, *info);
        if (in.failed())
            return in.error();
        if (element.kind == kKindLayer && !haveLayer) {
            layerBytes = bytes.subspan(payloadStart, kLayerPayloadSize);
            haveLayer = true;
        }
        state.elements.push_back(std::move(element));
    }

    const size_t endMarker = in.position();
    if (!haveLayer)
        return StreamError { "gauge state: no control layer before the end marker" + offsetText(endMarker), endMarker };
    in.section("end marker");
    uint32_t marker = 0;
    in.u32("end marker", marker);
    in.section("trailer");
    in.raw("trailer", state.trailer);
    if (in.failed())
        return in.error();
    if (in.remaining() != 0)
        return StreamError { "gauge state: " + std::to_string(in.remaining()) + " bytes after the trailer"
                                 + offsetText(in.position()),
                             in.position() };
    if (state.trailer != fnv1a128(layerBytes))
        return StreamError { "gauge state: trailer does not match the control layer" + offsetText(endMarker + 4),
                             endMarker + 4 };
    return state;
}

std::vector<uint8_t> writeGaugeState(const GaugeState& state)
{
    std::vector<uint8_t> bytes;
    Encoder out(bytes);
    headerFields(out, state);
    signatureFields(out, state);
    for (const Element& element : state.elements) {
        elementHeaderFields(out, element);
        elementNameFields(out, element);
        writePayload(out, element);
    }
    out.u32("end marker", kEndMarker);
    out.raw("trailer", state.trailer);
    return bytes;
}

std::array<uint8_t, 16> stateTrailer(const GaugeState& state)
{
    std::vector<uint8_t> layerBytes;
    const Element* layer = state.findByKind(kKindLayer);
    if (const auto* payload = layer ? std::get_if<LayerPayload>(&layer->payload) : nullptr) {
        Encoder out(layerBytes);
        layerFields(out, *payload);
    }
    return fnv1a128(layerBytes);
}

void sealGaugeState(GaugeState& state)
{
    state.lengthAfter = 0;
    state.trailer = stateTrailer(state);
    const size_t size = writeGaugeState(state).size();
    state.lengthAfter = static_cast<uint32_t>(size - kLengthCountsFrom);
}

} // namespace gaugefmt
