#pragma once

// The graphics objects over QPainter: device contexts, fonts, brushes, and the icon and cursor
// records that the window manager's functions draw and set. Colours are 0x00BBGGRR COLORREF values.
// Nothing here knows of windows; painting a window, icons and cursors are in user/Painting.h.

#include "platform/win32/Types.h"

#include <QFont>
#include <QIcon>
#include <QPainter>

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] {};
};

constexpr int DEFAULT_CHARSET = 1;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Stock objects.
constexpr int NULL_BRUSH = 5;
constexpr int ANSI_VAR_FONT = 12;
constexpr int DEFAULT_GUI_FONT = 17;

struct HFONT__ {
    LOGFONTW logFont;
    QFont font;
    bool stock = false;
};

struct HBRUSH__ {
    bool hollow = false;
    COLORREF color = 0;
    bool stock = false;
};

struct HICON__ {
    QIcon icon;
    QPoint hotSpot;
    bool isCursor = false;
    Qt::CursorShape shape = Qt::ArrowCursor;   // for the desktop's own cursors
    bool shared = false;                       // loaded from resources; never destroyed
};

// A device context: a painter while a paint is in progress, or only a font for measuring.
struct HDC__ {
    QPainter* painter = nullptr;
    QPaintDevice* device = nullptr;
    HWND hwnd = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0x00FFFFFF;
    int bkMode = 2;   // OPAQUE
};

// The font that "MS Shell Dlg" and the other Windows dialog faces stand for on this desktop.
QFont QFontFromLogFont(const LOGFONTW& lf);
LOGFONTW LogFontFromFace(LPCWSTR face, int pointSize, int weight, bool italic);

HFONT CreateFontIndirectW(const LOGFONTW* lf);
int GetObjectW(HGDIOBJ object, int size, void* out);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);

// COLORREF to and from Qt.
QColor QColorFromColorRef(COLORREF color);

namespace platform {
// WCAG 2 relative luminance of a colour, and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(COLORREF color);
double ContrastRatio(COLORREF a, COLORREF b);
// A RECT's pixels as a Qt rectangle (right and bottom are outside the RECT).
QRect QRectFromRect(const RECT& r);
} // namespace platform
