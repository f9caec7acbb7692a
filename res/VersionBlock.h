#pragma once

// The version block resource in its binary layout (VS_VERSIONINFO): a tree of nodes, each
//   WORD length      bytes of the node with its children, without padding after it
//   WORD valueLength characters of a text value with its NUL, or bytes of a binary value
//   WORD type        1 text, 0 binary
//   key              UTF-16LE, NUL-ended, then padding to a 32-bit boundary
//   value            then padding to a 32-bit boundary
//   children         each starting on a 32-bit boundary
// The root is "VS_VERSION_INFO" with the fixed part (VS_FIXEDFILEINFO) as its value; its children
// are "StringFileInfo" (string tables keyed by language and code page, in hex) and "VarFileInfo"
// (the "Translation" pairs). The reader mirrors the writer field for field.

#include "binfmt/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace res {

constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
constexpr uint32_t kFixedFileInfoVersion = 0x00010000;
constexpr size_t kFixedFileInfoSize = 52;
constexpr size_t kNodeHeaderSize = 6;

struct VersionNode {
    std::u16string key;
    bool text = false;
    std::u16string textValue;          // text nodes
    std::vector<uint8_t> binaryValue;  // binary nodes
    std::vector<VersionNode> children;

    bool operator==(const VersionNode&) const = default;
};

// The fixed part, field by field, as VS_FIXEDFILEINFO orders it.
struct FixedFileInfo {
    uint32_t signature = kFixedFileInfoSignature;
    uint32_t structVersion = kFixedFileInfoVersion;
    uint32_t fileVersionMS = 0, fileVersionLS = 0;
    uint32_t productVersionMS = 0, productVersionLS = 0;
    uint32_t fileFlagsMask = 0, fileFlags = 0;
    uint32_t fileOS = 0, fileType = 0, fileSubtype = 0;
    uint32_t fileDateMS = 0, fileDateLS = 0;

    bool operator==(const FixedFileInfo&) const = default;
};

std::vector<uint8_t> encodeFixedFileInfo(const FixedFileInfo& info);
std::optional<FixedFileInfo> decodeFixedFileInfo(std::span<const uint8_t> bytes);

std::vector<uint8_t> writeVersionBlock(const VersionNode& root);

// The tree of a version block, or the reason it was refused: a length past its bound, a key
// without its NUL, a value or a child that does not fit its parent, bytes left over.
binfmt::Result<VersionNode> readVersionBlock(std::span<const uint8_t> bytes);

// The node at a path of keys separated by '\' below root ("StringFileInfo\040904E4\FileVersion"),
// or nullptr.
const VersionNode* findVersionNode(const VersionNode& root, std::u16string_view path);

} // namespace res
