// The program's resources: dialog templates, string table, application icon, manifest, version
// block and the control-initialisation data of the gauge panel, registered with the framework as
// the program loads.

#include "res/Resource.h"
#include "res/VersionBlock.h"

#include "platform/IconFile.h"
#include "platform/win32/Types.h"
#include "platform/win32/user/DialogTemplate.h"
#include "platform/win32/user/Resources.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Generated at build time: the panel's control-initialisation data, the icon file that the gauge
// renderer drew, and the manifest.
extern const uint8_t kDlgInit102[];
extern const size_t kDlgInit102Size;
extern const uint8_t kMainFrameIcon[];
extern const size_t kMainFrameIconSize;
extern const uint8_t kManifest[];
extern const size_t kManifestSize;

namespace {

constexpr const wchar_t* kGaugeClassId = L"{3A9C1F52-6B0D-4E27-8C41-D5F2A7B90E63}";
constexpr DWORD kGaugeStyle = 0x50010000;   // WS_CHILD | WS_VISIBLE | WS_TABSTOP
constexpr DWORD kLabelStyle = 0x50020000;   // WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT

DialogItemTemplate gaugeItem(int id, short x, short y)
{
    DialogItemTemplate item;
    item.style = kGaugeStyle;
    item.x = x;
    item.y = y;
    item.cx = 88;
    item.cy = 78;
    item.id = id;
    item.className = kGaugeClassId;
    return item;
}

DialogItemTemplate staticItem(int id, short x, short y, short cx, short cy, DWORD style, const wchar_t* text)
{
    DialogItemTemplate item;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = id;
    item.classAtom = kStaticAtom;
    item.text = text;
    return item;
}

DialogTemplate gaugePanelTemplate()
{
    DialogTemplate dialog;
    dialog.style = 0x90C800C8;   // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
    dialog.exStyle = 0x00040000; // WS_EX_APPWINDOW
    dialog.cx = 548;
    dialog.cy = 373;
    dialog.caption = L"Vorandel MFC Circular 2 Example";
    dialog.pointSize = 8;
    dialog.charset = 1;
    dialog.typeface = L"MS Shell Dlg";

    // Ids by grid position: the sixth column and the fourth row come after the first five columns
    // of the first three rows.
    static constexpr int kIds[4][6] = {
        { 1000, 1001, 1002, 1003, 1004, 1015 },
        { 1005, 1006, 1007, 1008, 1009, 1016 },
        { 1010, 1011, 1012, 1013, 1014, 1017 },
        { 1018, 1019, 1020, 1021, 1022, 1023 },
    };
    // Items stand in id order, which is also the tab order and the order of the control records.
    for (int id = IDC_GAUGE_FIRST; id < IDC_GAUGE_FIRST + 24; ++id) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 6; ++column) {
                if (kIds[row][column] == id)
                    dialog.items.push_back(gaugeItem(id, static_cast<short>(92 * column), static_cast<short>(84 * row)));
            }
        }
    }
    dialog.items.push_back(staticItem(IDC_LINK_WEB, 5, 342, 196, 8, kLabelStyle, VORANDEL_WEB_ADDRESS));
    dialog.items.push_back(staticItem(IDC_LINK_MAIL, 5, 356, 196, 8, kLabelStyle, VORANDEL_MAIL_ADDRESS));
    return dialog;
}

DialogTemplate aboutBoxTemplate()
{
    DialogTemplate dialog;
    dialog.style = 0x80C800C8;   // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
    dialog.cx = 170;
    dialog.cy = 62;
    dialog.caption = L"About Vorandel MFC Circular 2 Example";
    dialog.pointSize = 8;
    dialog.charset = 1;
    dialog.typeface = L"MS Shell Dlg";

    DialogItemTemplate icon = staticItem(-1, 14, 14, 21, 20, 0x50000003, L"");
    icon.textOrdinal = IDR_MAINFRAME;
    dialog.items.push_back(icon);
    // The name and version take two lines: in any sans-serif face at 8 points the line is wider than
    // the 114 units a static of this box can have, so it wraps after "Example," and the copyright
    // notice stands one line lower than it would under a one-line name.
    dialog.items.push_back(staticItem(-1, 42, 14, 114, 16, 0x50020080, L"Vorandel MFC Circular 2 Example, Version 1.0"));
    dialog.items.push_back(staticItem(-1, 42, 30, 114, 8, 0x50020000, L"\u00A9 2026 Vorandel Instruments"));
    DialogItemTemplate ok = staticItem(IDOK, 113, 41, 50, 14, 0x50030001, L"OK");
    ok.classAtom = kButtonAtom;
    dialog.items.push_back(ok);
    return dialog;
}

// The version block: 1.0.0.1 in the fixed part and in the strings, one string table for US English
// in the Windows Latin-1 code page.
std::vector<uint8_t> versionBlock()
{
    using res::VersionNode;
    res::FixedFileInfo fixed;
    fixed.fileVersionMS = fixed.productVersionMS = 0x00010000;   // 1.0
    fixed.fileVersionLS = fixed.productVersionLS = 0x00000001;   // .0.1
    fixed.fileFlagsMask = 0x3F;                                   // VS_FFI_FILEFLAGSMASK
    fixed.fileOS = 0x00040004;                                    // VOS_NT_WINDOWS32
    fixed.fileType = 0x1;                                         // VFT_APP

    const auto text = [](std::u16string key, std::u16string value) {
        return VersionNode { std::move(key), true, std::move(value), {}, {} };
    };
    VersionNode strings { u"040904E4", true, {}, {}, {
        text(u"CompanyName", u"Vorandel Instruments"),
        text(u"FileDescription", u"Vorandel MFC Circular 2 Example"),
        text(u"FileVersion", u"1.0.0.1"),
        text(u"InternalName", u"Vorandel MFC Circular 2 Example.exe"),
        text(u"LegalCopyright", u"Copyright \u00A9 2026 Vorandel Instruments"),
        text(u"OriginalFilename", u"Vorandel MFC Circular 2 Example.exe"),
        text(u"ProductName", u"Vorandel MFC Circular 2 Example"),
        text(u"ProductVersion", u"1.0.0.1"),
    } };
    // One translation: language 0x0409, code page 0x04E4 (1252), each a little-endian word.
    VersionNode translation { u"Translation", false, {}, { 0x09, 0x04, 0xE4, 0x04 }, {} };
    VersionNode root { u"VS_VERSION_INFO", false, {}, res::encodeFixedFileInfo(fixed), {
        VersionNode { u"StringFileInfo", true, {}, {}, { std::move(strings) } },
        VersionNode { u"VarFileInfo", true, {}, {}, { std::move(translation) } },
    } };
    return res::writeVersionBlock(root);
}

const bool g_registered = [] {
    static const DialogTemplate panel = gaugePanelTemplate();
    static const DialogTemplate about = aboutBoxTemplate();
    platform::ResourceModule& resources = platform::Resources();
    resources.addDialog(IDD_GAUGE_PANEL, &panel);
    resources.addDialog(IDD_ABOUTBOX, &about);
    resources.addString(IDS_ABOUTBOX, L"&About Vorandel MFC Circular 2 Example...");
    resources.addData(RT_DLGINIT, IDD_GAUGE_PANEL, { kDlgInit102, kDlgInit102Size });
    resources.addIconGroup(IDR_MAINFRAME, platform::IconImagesFromFile({ kMainFrameIcon, kMainFrameIconSize }));
    resources.addData(RT_MANIFEST, 1, { kManifest, kManifestSize });
    static const std::vector<uint8_t> version = versionBlock();
    resources.addData(RT_VERSION, 1, version);
    return true;
}();

} // namespace
