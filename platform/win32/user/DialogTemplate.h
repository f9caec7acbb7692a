#pragma once

// A dialog template, parsed: the dialog's frame, its font and its items in template order.

#include "platform/win32/Types.h"

#include <string>
#include <vector>

// Predefined window classes named by ordinal in a template.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

struct DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    int id = 0;
    WORD classAtom = 0;                   // a predefined class, or 0 when className names one
    std::wstring className;               // a class name, or a control's class id "{...}"
    std::wstring text;
    WORD textOrdinal = 0;                 // a resource ordinal standing for the text (an icon's id)
};

struct DialogTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    std::wstring caption;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItemTemplate> items;
};

namespace platform {

// Dialog base units: the average character width and the character height of the dialog's font,
// through which dialog units become pixels.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
};

DialogUnits DialogUnitsFor(const DialogTemplate& dialog);

// True for an item whose class is a control's class id, created by the control container.
bool IsOleControlItem(const DialogItemTemplate& item);

} // namespace platform
