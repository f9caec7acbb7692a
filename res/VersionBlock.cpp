#include "res/VersionBlock.h"

#include "platform/LittleEndian.h"

#include <array>

namespace programres {

using platform::appendLe16;
using platform::appendLe32;
using platform::readLe16;
using platform::readLe32;

namespace {

size_t alignUp(size_t offset)
{
    return (offset + 3) & ~size_t { 3 };
}

void putText(std::vector<uint8_t>& out, std::u16string_view text)
{
    for (char16_t c : text)
        appendLe16(out, c);
    appendLe16(out, 0);
}

void padToWord(std::vector<uint8_t>& out)
{
    out.resize(alignUp(out.size()), 0);
}

// Text nodes with children carry no value (the string tables and their parents); a text node
// without children is a string, written with its NUL even when empty.
bool hasValue(const VersionNode& node)
{
    return node.text ? node.children.empty() : !node.binaryValue.empty();
}

void writeNode(std::vector<uint8_t>& out, const VersionNode& node)
{
    const size_t start = out.size();
    appendLe16(out, 0);   // the length, filled in below
    const size_t valueLength = !hasValue(node) ? 0 : node.text ? node.textValue.size() + 1 : node.binaryValue.size();
    appendLe16(out, static_cast<uint32_t>(valueLength));
    appendLe16(out, node.text ? 1 : 0);
    putText(out, node.key);
    padToWord(out);
    if (hasValue(node)) {
        if (node.text)
            putText(out, node.textValue);
        else
            out.insert(out.end(), node.binaryValue.begin(), node.binaryValue.end());
    }
    for (const VersionNode& child : node.children) {
        padToWord(out);
        writeNode(out, child);
    }
    const size_t length = out.size() - start;
    out[start] = static_cast<uint8_t>(length);
    out[start + 1] = static_cast<uint8_t>(length >> 8);
}

class NodeReader {
public:
    explicit NodeReader(std::span<const uint8_t> block) : m_block(block) { }

    // Reads the node at `start`, which may reach no further than `end`.
    std::optional<VersionNode> read(size_t start, size_t end, size_t depth, size_t& length)
    {
        if (depth > kDeepest)
            return fail("version block: nodes nested too deep", start);
        if (start % 4 != 0)
            return fail("version block: node not on a 32-bit boundary", start);
        if (end - start < kNodeHeaderSize)
            return fail("version block: node header cut short", start);
        length = readLe16(m_block, start);
        const size_t valueLength = readLe16(m_block, start + 2);
        const uint32_t type = readLe16(m_block, start + 4);
        if (length < kNodeHeaderSize || length > end - start)
            return fail("version block: node length past its parent", start);
        if (type > 1)
            return fail("version block: node type neither text nor binary", start + 4);
        const size_t nodeEnd = start + length;

        VersionNode node;
        node.text = type == 1;
        size_t at = start + kNodeHeaderSize;
        if (!readText(at, nodeEnd, node.key))
            return fail("version block: key not ended by NUL", start);
        at = alignUp(at);
        if (valueLength > 0) {
            const size_t valueBytes = node.text ? 2 * valueLength : valueLength;
            if (at > nodeEnd || valueBytes > nodeEnd - at)
                return fail("version block: value past the node's length", at);
            if (node.text) {
                const size_t valueEnd = at + valueBytes;
                if (!readText(at, valueEnd, node.textValue) || at != valueEnd)
                    return fail("version block: text value not ended by NUL at its length", at);
            } else {
                node.binaryValue.assign(m_block.begin() + static_cast<std::ptrdiff_t>(at),
                                        m_block.begin() + static_cast<std::ptrdiff_t>(at + valueBytes));
                at += valueBytes;
            }
        }
        while (at < nodeEnd) {
            at = alignUp(at);
            if (at >= nodeEnd)
                return fail("version block: padding at the end of a node's length", at);
            size_t childLength = 0;
            auto child = read(at, nodeEnd, depth + 1, childLength);
            if (!child)
                return std::nullopt;
            node.children.push_back(std::move(*child));
            at += childLength;
        }
        return node;
    }

    std::string error;

private:
    static constexpr size_t kDeepest = 8;

    bool readText(size_t& at, size_t end, std::u16string& text)
    {
        while (end >= 2 && at <= end - 2) {
            const char16_t c = static_cast<char16_t>(readLe16(m_block, at));
            at += 2;
            if (c == 0)
                return true;
            text.push_back(c);
        }
        return false;
    }

    std::nullopt_t fail(const char* message, size_t offset)
    {
        if (error.empty())
            error = std::string(message) + " at offset " + std::to_string(offset);
        return std::nullopt;
    }

    std::span<const uint8_t> m_block;
};

} // namespace

std::vector<uint8_t> encodeFixedFileInfo(const FixedFileInfo& info)
{
    std::vector<uint8_t> out;
    for (uint32_t field : { info.signature, info.structVersion, info.fileVersionMS, info.fileVersionLS,
                            info.productVersionMS, info.productVersionLS, info.fileFlagsMask, info.fileFlags,
                            info.fileOS, info.fileType, info.fileSubtype, info.fileDateMS, info.fileDateLS })
        appendLe32(out, field);
    return out;
}

std::optional<FixedFileInfo> decodeFixedFileInfo(std::span<const uint8_t> bytes)
{
    if (bytes.size() != kFixedFileInfoSize)
        return std::nullopt;
    FixedFileInfo info;
    std::array<uint32_t*, 13> fields { &info.signature, &info.structVersion, &info.fileVersionMS, &info.fileVersionLS,
                                       &info.productVersionMS, &info.productVersionLS, &info.fileFlagsMask,
                                       &info.fileFlags, &info.fileOS, &info.fileType, &info.fileSubtype,
                                       &info.fileDateMS, &info.fileDateLS };
    static_assert(size_t { 13 } * 4 == kFixedFileInfoSize);
    for (size_t i = 0; i < fields.size(); ++i)
        *fields[i] = readLe32(bytes, size_t { 4 } * i);
    if (info.signature != kFixedFileInfoSignature)
        return std::nullopt;
    return info;
}

std::vector<uint8_t> writeVersionBlock(const VersionNode& root)
{
    std::vector<uint8_t> out;
    writeNode(out, root);
    return out;
}

VersionBlockRead readVersionBlock(std::span<const uint8_t> bytes)
{
    NodeReader reader(bytes);
    size_t length = 0;
    VersionBlockRead result;
    result.root = reader.read(0, bytes.size(), 0, length);
    if (result.root && alignUp(length) < bytes.size()) {
        result.root.reset();
        reader.error = "version block: bytes after the root node at offset " + std::to_string(length);
    }
    result.error = reader.error;
    return result;
}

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

} // namespace programres
