// The version block and the manifest as the program registers them, read back; and the version
// block's writer and reader against a layout worked out by hand and against malformed input.

#include "platform/win32/user/Resources.h"
#include "res/VersionBlock.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using res::VersionNode;

// Reads the registered version block and manifest back and checks the values that Windows and
// users see, then tests the version block format itself. Version nodes form a tree that is
// searched by a backslash-separated path; this helper does so for the string table and turns an
// absent or binary node into "(missing)", so a lookup failure shows up as a plain mismatch. The
// format tests compare writer and reader with hand-made bytes, with the program's own block and
// with damaged copies.
std::u16string stringValue(const VersionNode& root, std::u16string_view key)
{
    const VersionNode* node = res::findVersionNode(root, u"StringFileInfo\\040904E4\\" + std::u16string(key));
    return node && node->text ? node->textValue : u"(missing)";
}

// Lets gtest print a failed comparison as readable text instead of a list of UTF-16 units.
std::string utf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

TEST(VersionResource, ReadsBackWithTheProgramsVersionAndNames)
{
    const auto bytes = platform::Resources().data(RT_VERSION, 1);
    ASSERT_FALSE(bytes.empty());
    const auto read = res::readVersionBlock(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const VersionNode& root = read.value();
    EXPECT_EQ(root.key, u"VS_VERSION_INFO");
    EXPECT_FALSE(root.text);

    const auto fixed = res::decodeFixedFileInfo(root.binaryValue);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->structVersion, 0x00010000u);
    EXPECT_EQ(fixed->fileVersionMS, 0x00010000u);   // 1.0
    EXPECT_EQ(fixed->fileVersionLS, 0x00000001u);   // .0.1
    EXPECT_EQ(fixed->productVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->productVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->fileType, 1u);                 // an application

    const std::map<std::u16string, std::u16string> fixedStrings {
        { u"FileVersion", u"1.0.0.1" },
        { u"ProductVersion", u"1.0.0.1" },
        { u"InternalName", u"Vorandel MFC Circular 2 Example.exe" },
        { u"OriginalFilename", u"Vorandel MFC Circular 2 Example.exe" },
    };
    for (const auto& [key, value] : fixedStrings)
        EXPECT_EQ(utf8(stringValue(root, key)), utf8(value)) << utf8(key);
    // For these only presence is checked: the value must exist and not be empty, whatever its
    // wording.
    for (std::u16string_view key : { u"CompanyName", u"FileDescription", u"LegalCopyright", u"ProductName" }) {
        const std::u16string value = stringValue(root, key);
        EXPECT_FALSE(value.empty() || value == u"(missing)") << utf8(std::u16string(key));
    }

    // One translation: US English (0x0409) in code page 1252 (0x04E4), as two little-endian words.
    const VersionNode* translation = res::findVersionNode(root, u"VarFileInfo\\Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_FALSE(translation->text);
    EXPECT_EQ(translation->binaryValue, (std::vector<uint8_t> { 0x09, 0x04, 0xE4, 0x04 }));
}

TEST(VersionBlock, NodeLayoutMatchesTheOneWorkedOutByHand)
{
    // A text node "A" = "B" under a binary root "R" with the value 01 02 03.
    const VersionNode root { u"R", false, {}, { 1, 2, 3 }, { VersionNode { u"A", true, u"B", {}, {} } } };
    const std::vector<uint8_t> expected {
        0x20, 0x00, 0x03, 0x00, 0x00, 0x00,   // length 32, value 3 bytes, binary
        'R', 0x00, 0x00, 0x00, 0x00, 0x00,    // key, NUL, padding to a boundary
        0x01, 0x02, 0x03, 0x00,               // value, padding
        0x10, 0x00, 0x02, 0x00, 0x01, 0x00,   // child: length 16, value 2 characters with the NUL, text
        'A', 0x00, 0x00, 0x00, 0x00, 0x00,    // key, NUL, padding
        'B', 0x00, 0x00, 0x00,                // value and NUL; the node ends here
    };
    // A node's length includes its children: 16 bytes of its own and 16 of the child make 32.
    // Header and key take 10 bytes, so 2 of padding bring the value to a 4-byte boundary. The
    // value's length is counted in bytes for binary nodes but in characters for text. Writer and
    // reader are each held against these bytes, so a mistake common to both cannot cancel out.
    EXPECT_EQ(res::writeVersionBlock(root), expected);
    const auto read = res::readVersionBlock(expected);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(read.value(), root);
}

TEST(VersionBlock, ProgramsBlockRoundTrips)
{
    const auto bytes = platform::Resources().data(RT_VERSION, 1);
    const auto read = res::readVersionBlock(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    const std::vector<uint8_t> written = res::writeVersionBlock(read.value());
    // With both ends given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written.begin(), written.end()));
}

TEST(VersionBlock, MalformedBlocksAreRefusedWithAReason)
{
    // The root's header, key and value fill 16 bytes, so the child's length is at byte 16. The
    // child takes 28 bytes and the block 44. The edits below depend on these places: 0x40, which
    // is 64, exceeds both the root and the space left for the child, and the last two bytes are
    // the text's NUL.
    const VersionNode root { u"R", false, {}, { 1, 2, 3, 4 }, { VersionNode { u"Key", true, u"Value", {}, {} } } };
    const std::vector<uint8_t> good = res::writeVersionBlock(root);
    ASSERT_TRUE(res::readVersionBlock(good).ok());
    const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> breaks[] = {
        { "empty", [](auto& b) { b.clear(); } },
        { "header cut short", [](auto& b) { b.resize(4); } },
        { "length past the block", [](auto& b) { b[0] = static_cast<uint8_t>(b.size() + 4); } },
        { "length under a header", [](auto& b) { b[0] = 4; } },
        { "type neither text nor binary", [](auto& b) { b[4] = 2; } },
        { "value past the node", [](auto& b) { b[2] = 0x40; } },
        { "child's length past its parent", [](auto& b) { b[16] = 0x40; } },
        { "text value without its NUL", [](auto& b) { b[b.size() - 2] = 'x'; } },
        { "key without its NUL", [](auto& b) { for (size_t i = 6; i < b.size(); i += 2) b[i] = 'k'; } },
        { "bytes after the root", [](auto& b) { b.insert(b.end(), 8, 0); } },
    };
    for (const auto& [name, spoil] : breaks) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bad = good;
        spoil(bad);
        const auto read = res::readVersionBlock(bad);
        ASSERT_FALSE(read.ok());
        // rfind with start position 0 can match only at the beginning, so this tests for the
        // prefix.
        EXPECT_EQ(read.error().message.rfind("version block: ", 0), 0u) << read.error().message;
        // An offset equal to the size is allowed, since it points at the end of the data; for the
        // empty block 0 is the only valid one.
        EXPECT_LE(read.error().offset, bad.size());
    }
}

TEST(ManifestResource, AsksForTheInvokersLevelAndCommonControlsSix)
{
    const auto bytes = platform::Resources().data(RT_MANIFEST, 1);
    ASSERT_FALSE(bytes.empty());
    QXmlStreamReader xml(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    std::map<QString, QXmlStreamAttributes> elements;
    // Attributes are stored by element name, so a repeated name keeps those of its last
    // occurrence. The assemblyIdentity checked below is therefore the last one in the manifest.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            elements[xml.name().toString()] = xml.attributes();
    }
    // The loop also ends at a parse error, so only this check tells a complete read from a broken
    // one.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    // A missing element gives an empty attribute list here, so the comparisons fail without
    // anything being dereferenced.
    const QXmlStreamAttributes level = elements["requestedExecutionLevel"];
    EXPECT_EQ(level.value("level"), QStringLiteral("asInvoker"));
    EXPECT_EQ(level.value("uiAccess"), QStringLiteral("false"));

    const QXmlStreamAttributes identity = elements["assemblyIdentity"];
    const std::map<QString, QString> expected {
        { "type", "win32" },
        { "name", "Microsoft.Windows.Common-Controls" },
        { "version", "6.0.0.0" },
        { "processorArchitecture", "x86" },
        { "publicKeyToken", "6595b64144ccf1df" },
        { "language", "*" },
    };
    for (const auto& [attribute, value] : expected)
        EXPECT_EQ(identity.value(attribute).toString(), value) << attribute.toStdString();
}

} // namespace
