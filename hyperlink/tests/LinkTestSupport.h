#pragma once

// What the label tests share: a look at a label's state, the extent a label sizes itself to, and a
// registry without keys.

#include "hyperlink/HyperLink.h"
#include "platform/mfc/GdiObjects.h"
#include "platform/win32/registry/Registry.h"

#include <optional>
#include <string>

struct HyperLinkProbe {
    static BOOL pointerOver(const CHyperLink& link) { return link.m_bPointerOver; }
    static BOOL wasOpened(const CHyperLink& link) { return link.m_bWasOpened; }
    static const CString& target(const CHyperLink& link) { return link.m_target; }
    static HFONT underlinedFont(const CHyperLink& link) { return link.m_fontUnderlined; }
    static HFONT plainFont(const CHyperLink& link) { return link.m_fontPlain; }
    static HCURSOR handCursor(const CHyperLink& link) { return link.m_hHandCursor; }
    static const CToolTipCtrl& tip(const CHyperLink& link) { return link.m_tip; }
};

namespace linktest {

// The extent of a text in the underlined copy of a font, measured on the window's device context.
inline SIZE underlinedExtent(HWND hwnd, HFONT font, const std::wstring& text)
{
    LOGFONTW lf;
    GetObjectW(font, sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    CFont underlined;
    underlined.CreateFontIndirect(&lf);
    HDC dc = GetDC(hwnd);
    SelectObject(dc, underlined.GetSafeHandle());
    SIZE extent;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ReleaseDC(hwnd, dc);
    return extent;
}

// A desktop that knows no application for any kind of target.
class NoKeys final : public platform::RegistryView {
    bool hasKey(const std::wstring&) const override { return false; }
    std::optional<std::wstring> defaultValue(const std::wstring&) const override { return std::nullopt; }
};

} // namespace linktest
