#include "gaugectl/format/GaugeStream.h"

#include "binfmt/Reader.h"
#include "binfmt/Writer.h"

#include <algorithm>
#include <cassert>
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

constexpr std::string_view kFormat = "gauge state";

binfmt::Error refuse(std::string_view rule, size_t offset)
{
    return binfmt::makeError(kFormat, rule, offset);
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
    void fail(const std::string& rule, size_t offset) { m_in.fail(rule, offset); }

    void section(std::string_view title)
    {
        if (m_trace && !failed())
            m_trace->section(position(), title);
    }

    std::optional<uint32_t> peekU32() const { return m_in.peekU32(); }

    void u32(std::string_view name, uint32_t& value) { read(name, value, m_in.u32(name)); }
    void f32(std::string_view name, float& value) { read(name, value, m_in.f32(name)); }
    void f64(std::string_view name, double& value) { read(name, value, m_in.f64(name)); }

    void colour(std::string_view name, Argb& value)
    {
        const size_t at = position();
        const Argb read = m_in.u32(name);
        if (!failed()) {
            value = read;
            report(at, name, ColourValue { value });
        }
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

    // A string read byte-wise up to its NUL, which must come before the end of the bytes.
    void text(std::string_view name, std::string& value)
    {
        const size_t at = position();
        const auto field = m_in.untilNul(name);
        if (!failed()) {
            value.assign(field.begin(), field.end());
            report(at, name, std::string_view(value));
        }
    }

    // A string in a field of fixed size: the bytes up to the first NUL, or all of them.
    void fixedText(std::string_view name, std::string& value, size_t size)
    {
        const size_t at = position();
        const auto field = m_in.bytes(size, name);
        if (!failed()) {
            value.assign(field.begin(), std::find(field.begin(), field.end(), uint8_t { 0 }));
            report(at, name, std::string_view(value));
        }
    }

private:
    // The first failure leaves the target as it was.
    template <typename T>
    void read(std::string_view name, T& target, T value)
    {
        const size_t at = position() - sizeof(T);
        if (!failed()) {
            target = value;
            report(at, name, target);
        }
    }

    void report(size_t at, std::string_view name, const FieldValue& value)
    {
        if (m_trace)
            m_trace->field(at, name, value);
    }

    binfmt::Reader m_in;
    FieldTrace* m_trace = nullptr;
};

// Appends little-endian fields; the same calls as the decoder, so that one field list serves both.
class Encoder {
public:
    explicit Encoder(std::vector<uint8_t>& out) : m_out(out) {}

    void u32(std::string_view, uint32_t value) { m_out.u32(value); }
    void f32(std::string_view, float value) { m_out.f32(value); }
    void f64(std::string_view, double value) { m_out.f64(value); }
    void colour(std::string_view, Argb value) { m_out.u32(value); }

    template <size_t N>
    void raw(std::string_view, const std::array<uint8_t, N>& value)
    {
        m_out.bytes(value);
    }

    void text(std::string_view, const std::string& value)
    {
        m_out.bytes(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
        m_out.u8(0);
    }

    void fixedText(std::string_view, const std::string& value, size_t size)
    {
        const size_t used = std::min(value.size(), size - 1);
        m_out.bytes(std::span(reinterpret_cast<const uint8_t*>(value.data()), used));
        m_out.zeros(size - used);
    }

private:
    binfmt::Writer m_out;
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

bool kindRules(uint32_t kind, KindRules& rules)
{
    const KindInfo* info = kindInfo(kind);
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
    headerFields(in, state);
    if (in.failed())
        return in.error();
    if (state.formatVersion != kFormatVersion)
        return refuse("format version " + std::to_string(state.formatVersion) + " is not " + std::to_string(kFormatVersion), 0);
    if (state.lengthAfter != bytes.size() - kLengthCountsFrom)
        return refuse("length " + std::to_string(state.lengthAfter) + " is not the "
                          + std::to_string(bytes.size() - kLengthCountsFrom) + " bytes that follow it",
                      kLengthFieldOffset);
    signatureFields(in, state);
    if (in.failed())
        return in.error();
    if (state.signature != kSignature)
        return refuse("another signature", kSignatureOffset);

    // The element list: kinds until the end marker. The root comes first, and a control layer
    // before any drawn element; every element consumes at least its header, so the loop ends.
    std::set<std::string> instanceNames;
    std::span<const uint8_t> layerBytes;
    bool haveLayer = false;
    for (;;) {
        const size_t start = in.position();
        const std::optional<uint32_t> peeked = in.peekU32();
        if (!peeked)
            return refuse("no end marker", start);
        const uint32_t kind = *peeked;
        if (kind == kEndMarker)
            break;

        const KindInfo* info = kindInfo(kind);
        in.section("element " + std::to_string(state.elements.size()) + ": " + std::string(kindName(kind)));
        Element element;
        elementHeaderFields(in, element);
        if (in.failed())
            return in.error();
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
        if (state.elements.empty() != (element.category == kCategoryRoot))
            return refuse(state.elements.empty() ? "first element is not the root" : "a second root", start);
        if (element.category == kCategoryDrawn && !haveLayer)
            return refuse("drawn element before any control layer", start);

        elementNameFields(in, element);
        if (in.failed())
            return in.error();
        if (!instanceNames.insert(element.instanceName).second)
            return refuse("instance name \"" + element.instanceName + "\" used twice",
                          start + kElementHeaderSize + element.name.size() + 1);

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
        return refuse("no control layer before the end marker", endMarker);
    in.section("end marker");
    uint32_t marker = 0;
    in.u32("end marker", marker);
    in.section("trailer");
    in.raw("trailer", state.trailer);
    if (in.failed())
        return in.error();
    if (in.remaining() != 0)
        return refuse(std::to_string(in.remaining()) + " bytes after the trailer", in.position());
    if (state.trailer != fnv1a128(layerBytes))
        return refuse("trailer does not match the control layer", endMarker + 4);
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
