#include "platform/win32/user/DialogManager.h"

#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/MenuManager.h"
#include "platform/win32/user/Window.h"

#include <QFontMetrics>

#include <string>
#include <unordered_map>

namespace platform {

namespace {

// Windows' MulDiv: the product over the divisor, rounded half away from zero.
int mulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

bool isShellDialogFace(const std::wstring& face)
{
    return face == L"MS Shell Dlg" || face == L"MS Shell Dlg 2";
}

// The fonts that the dialog manager made for its dialogs, freed with them.
std::unordered_map<HWND, HFONT>& dialogFonts()
{
    static std::unordered_map<HWND, HFONT> fonts;
    return fonts;
}

} // namespace

void SetDialogFont(HWND dialog, HFONT font)
{
    dialogFonts()[dialog] = font;
    // The dialog answers WM_GETFONT with the font it was made with.
    if (IsWindow(dialog))
        dialog->font = font;
}

int DialogUnits::toPixelsX(int units) const
{
    return mulDiv(units, baseX, 4);
}

int DialogUnits::toPixelsY(int units) const
{
    return mulDiv(units, baseY, 8);
}

DialogUnits DialogUnitsFor(const DialogTemplate& dialog)
{
    // The templates were laid out for the Windows shell font, whose base units at 8 points and 96 DPI
    // are 6 x 13. The shell font keeps those base units, scaled with the point size, whatever its
    // stand-in here measures; only its text uses the stand-in.
    if (isShellDialogFace(dialog.typeface) || dialog.typeface.empty()) {
        const int points = dialog.pointSize ? dialog.pointSize : 8;
        return { mulDiv(6, points, 8), mulDiv(13, points, 8) };
    }
    const LOGFONTW lf = LogFontFromFace(dialog.typeface.c_str(), dialog.pointSize, dialog.weight, dialog.italic);
    const QFontMetrics metrics(QFontFromLogFont(lf));
    // The Windows rule: the average width of the 52 Latin letters, rounded, and the character height.
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return { (width / 26 + 1) / 2, metrics.height() };
}

bool IsOleControlItem(const DialogItemTemplate& item)
{
    return item.classAtom == 0 && !item.className.empty() && item.className.front() == L'{';
}

} // namespace platform

LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE:
        // The close box and Alt+F4 end a dialog as its Cancel command does, as a Windows dialog does.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_CONTEXTMENU: {
        // The window manager owns the real system menu; the dialog offers its own on request.
        // Asked for from the keyboard (no position), it opens at the control that asked, or at the
        // dialog's top-left corner, with its first item selected.
        POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        const bool fromKeyboard = at.x == -1 && at.y == -1;
        if (fromKeyboard) {
            auto source = reinterpret_cast<HWND>(wParam);
            if (source != hwnd && IsWindow(source) && GetParent(source) == hwnd) {
                RECT client;
                GetClientRect(source, &client);
                at = { client.right / 2, client.bottom / 2 };
                ClientToScreen(source, &at);
            } else {
                at = { 0, 0 };
                ClientToScreen(hwnd, &at);
            }
        }
        platform::TrackSystemMenu(hwnd, at, fromKeyboard);
        return 0;
    }
    case WM_NCDESTROY: {
        auto& fonts = platform::dialogFonts();
        if (const auto it = fonts.find(hwnd); it != fonts.end()) {
            delete it->second;
            fonts.erase(it);
        }
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
