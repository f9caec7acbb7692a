/*
 * Converts version blocks between bytes and a VersionNode tree. Writing recurses through
 * writeNode(), which reserves a node's length, emits key, value and children, then patches the
 * length. Reading recurses through NodeReader::read(), where a node gets a reader bounded by its
 * own length, so a child cannot reach past its parent. A failure is kept in the NodeReader and
 * travels up as nullopt until readVersionBlock() returns it. The fixed part is converted
 * separately, to and from the bytes a binary node holds.
 */
#include "res/VersionBlock.h"

#include "binfmt/Reader.h"
#include "binfmt/Writer.h"

#include <array>

namespace res {

namespace {

constexpr std::string_view kFormat = "version block";

// Adding 3 and clearing the two low bits rounds up to a multiple of four: 5 becomes 8, and 8 stays
// 8.
size_t alignUp(size_t offset)
{
    return (offset + 3) & ~size_t { 3 };
}

void putText(binfmt::Writer& out, std::u16string_view text)
{
    for (char16_t c : text)
        out.u16(c);
    out.u16(0);
}

// Text nodes with children carry no value (the string tables and their parents); a text node
// without children is a string, written with its NUL even when empty.
bool hasValue(const VersionNode& node)
{
    return node.text ? node.children.empty() : !node.binaryValue.empty();
}

void writeNode(binfmt::Writer& out, const VersionNode& node)
{
    const size_t start = out.position();
    out.u16(0);   // the length, filled in below
    // Text counts characters, binary counts bytes: the text "1.0" gives 4 and takes 8 bytes, and
    // an empty string still gives 1 for its NUL.
    const size_t valueLength = !hasValue(node) ? 0 : node.text ? node.textValue.size() + 1 : node.binaryValue.size();
    out.u16(static_cast<uint16_t>(valueLength));
    out.u16(node.text ? 1 : 0);
    putText(out, node.key);
    // This padding counts in the length. "FileVersion" takes 6 header bytes and 24 for the key, 30
    // in total, so the value starts at 32.
    out.padTo(4);
    if (hasValue(node)) {
        if (node.text)
            putText(out, node.textValue);
        else
            out.bytes(node.binaryValue);
    }
    for (const VersionNode& child : node.children) {
        // Padding goes before a child, not after it, so the last child adds none to its parent's
        // length; read() refuses a length that ends in padding.
        out.padTo(4);
        writeNode(out, child);
    }
    // Patched after the recursion, so that the length covers the children and the padding between
    // them.
    out.patchU16(start, static_cast<uint16_t>(out.position() - start));
}

class NodeReader {
public:
    // Reads the node at the position of `parent`, which bounds it, and moves parent past it.
    std::optional<VersionNode> read(binfmt::Reader& parent, size_t depth)
    {
        const size_t start = parent.position();
        // The root has depth 0, so nine levels are accepted. The limit bounds the recursion that
        // the input can cause.
        if (depth > kDeepest)
            return fail("nodes nested too deep", start);
        if (start % 4 != 0)
            return fail("node not on a 32-bit boundary", start);
        if (parent.remaining() < kNodeHeaderSize)
            return fail("node header cut short", start);
        // The fields are read from a copy, which leaves parent at the node's first byte; sub()
        // below then takes the node with its header.
        binfmt::Reader header = parent;
        const size_t length = header.u16("node length");
        const size_t valueLength = header.u16("value length");
        const uint32_t type = header.u16("node type");
        // The lower bound guarantees that the header can be skipped, the upper one that the node
        // lies within its parent. Both must hold before sub() is called.
        if (length < kNodeHeaderSize || length > parent.remaining())
            return fail("node length past its parent", start);
        if (type > 1)
            return fail("node type neither text nor binary", start + 4);
        binfmt::Reader in = parent.sub(length, "node");
        in.skip(kNodeHeaderSize);
        const size_t nodeEnd = start + length;

        VersionNode node;
        node.text = type == 1;
        if (!readText(in, node.key))
            return fail("key not ended by NUL", start);
        // Computed without moving the reader, because a node may end right after its key. With a
        // key ending at 30 and nodeEnd 30, at becomes 32 and the child loop does not run.
        size_t at = alignUp(in.position());
        if (valueLength > 0) {
            const size_t valueBytes = node.text ? 2 * valueLength : valueLength;
            // The first test protects the second: with at beyond nodeEnd, the unsigned difference
            // would wrap to a huge number.
            if (at > nodeEnd || valueBytes > nodeEnd - at)
                return fail("value past the node's length", at);
            in.skip(at - in.position());
            binfmt::Reader value = in.sub(valueBytes, "value");
            if (node.text) {
                // The value's own reader keeps the NUL search out of the children, and atEnd()
                // refuses a NUL before the last character.
                if (!readText(value, node.textValue) || !value.atEnd())
                    return fail("text value not ended by NUL at its length", value.position());
            } else {
                const auto bytes = value.bytes(valueBytes, "value");
                node.binaryValue.assign(bytes.begin(), bytes.end());
            }
            at = in.position();
        }
        // A child takes at least its six header bytes, so every pass advances. The loop ends
        // normally when the last child ends exactly at nodeEnd.
        while (at < nodeEnd) {
            at = alignUp(at);
            // Bytes remained, but too few to reach the next boundary: content ending at 30 in a
            // node ending at 32 is refused.
            if (at >= nodeEnd)
                return fail("padding at the end of a node's length", at);
            in.skip(at - in.position());
            auto child = read(in, depth + 1);
            if (!child)
                return std::nullopt;
            node.children.push_back(std::move(*child));
            at = in.position();
        }
        return node;
    }

    // Set whenever read() returns nullopt; readVersionBlock() dereferences it on that ground.
    std::optional<binfmt::Error> error;

private:
    static constexpr size_t kDeepest = 8;

    // UTF-16 characters up to a NUL, which must come before the reader's bound.
    static bool readText(binfmt::Reader& in, std::u16string& text)
    {
        // A single byte left over ends the search as a missing NUL instead of being read as half a
        // character.
        while (in.remaining() >= 2) {
            const auto c = static_cast<char16_t>(in.u16("character"));
            if (c == 0)
                return true;
            text.push_back(c);
        }
        return false;
    }

    std::nullopt_t fail(std::string_view rule, size_t offset)
    {
        if (!error)
            error = binfmt::makeError(kFormat, rule, offset);
        return std::nullopt;
    }
};

} // namespace

std::vector<uint8_t> encodeFixedFileInfo(const FixedFileInfo& info)
{
    std::vector<uint8_t> bytes;
    binfmt::Writer out(bytes);
    // The order of this list is the byte layout, and decodeFixedFileInfo() must list the fields in
    // the same order.
    for (uint32_t field : { info.signature, info.structVersion, info.fileVersionMS, info.fileVersionLS,
                            info.productVersionMS, info.productVersionLS, info.fileFlagsMask, info.fileFlags,
                            info.fileOS, info.fileType, info.fileSubtype, info.fileDateMS, info.fileDateLS })
        out.u32(field);
    return bytes;
}

std::optional<FixedFileInfo> decodeFixedFileInfo(std::span<const uint8_t> bytes)
{
    // The exact size is required first, so the thirteen 32-bit reads below fit.
    if (bytes.size() != kFixedFileInfoSize)
        return std::nullopt;
    FixedFileInfo info;
    std::array<uint32_t*, 13> fields { &info.signature, &info.structVersion, &info.fileVersionMS, &info.fileVersionLS,
                                       &info.productVersionMS, &info.productVersionLS, &info.fileFlagsMask,
                                       &info.fileFlags, &info.fileOS, &info.fileType, &info.fileSubtype,
                                       &info.fileDateMS, &info.fileDateLS };
    static_assert(size_t { 13 } * 4 == kFixedFileInfoSize);
    binfmt::Reader in(bytes, "fixed file info");
    for (uint32_t* field : fields)
        *field = in.u32();
    if (info.signature != kFixedFileInfoSignature)
        return std::nullopt;
    return info;
}

std::vector<uint8_t> writeVersionBlock(const VersionNode& root)
{
    std::vector<uint8_t> bytes;
    binfmt::Writer out(bytes);
    writeNode(out, root);
    return bytes;
}

binfmt::Result<VersionNode> readVersionBlock(std::span<const uint8_t> bytes)
{
    NodeReader reader;
    binfmt::Reader in(bytes, kFormat);
    auto root = reader.read(in, 0);
    if (!root)
        return *reader.error;
    // Up to three bytes of padding after the root are accepted whatever they hold: a root ending
    // at 30 passes in a block of 32 bytes, but not in one of 33.
    if (alignUp(in.position()) < bytes.size())
        return binfmt::makeError(kFormat, "bytes after the root node", in.position());
    return std::move(*root);
}

// Takes one key off the path per pass and descends to the first child whose key matches exactly,
// case included. An empty path yields root itself, and a separator at the end changes nothing. The
// result points into root's tree, so it is valid only while that tree is unchanged.
const VersionNode* findVersionNode(const VersionNode& root, std::u16string_view path)
{
    const VersionNode* node = &root;
    while (!path.empty()) {
        const size_t separator = path.find(u'\\');
        const std::u16string_view key = path.substr(0, separator);
        path = separator == std::u16string_view::npos ? std::u16string_view {} : path.substr(separator + 1);
        const VersionNode* next = nullptr;
        for (const VersionNode& child : node->children) {
            if (child.key == key) {
                next = &child;
                break;
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

} // namespace res
