#pragma once

// Device contexts, fonts, brushes and icons over QPainter, and the framework's CDC, CPaintDC and
// CFont. Colours are 0x00BBGGRR COLORREF values.

#include "platform/Types.h"

#include <QFont>
#include <QIcon>
#include <QPainter>

#include <memory>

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

namespace platform {
// WCAG 2 relative luminance of a colour, and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(COLORREF color);
double ContrastRatio(COLORREF a, COLORREF b);
// The text colour to draw on `face`. On a dark face (darker than the desktop's window text) a colour
// below 4.5:1 is mixed toward white until it reaches it, keeping its hue; on a light face, and for a
// colour that is readable already, `text` itself.
COLORREF ReadableTextColor(COLORREF text, COLORREF face);
} // namespace platform

// The font that "MS Shell Dlg" and the other Windows dialog faces stand for on this desktop.
QFont QFontFromLogFont(const LOGFONTW& lf);
LOGFONTW LogFontFromFace(LPCWSTR face, int pointSize, int weight, bool italic);

HFONT CreateFontIndirectW(const LOGFONTW* lf);
int GetObjectW(HGDIOBJ object, int size, void* out);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH GetSysColorBrush(int index);

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy);

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The desktop's arrow cursor.
HCURSOR LoadArrowCursor();

class CGdiObject {
public:
    virtual ~CGdiObject() = default;
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    ~CFont() override { DeleteObject(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    BOOL CreateFontIndirect(const LOGFONTW* lf);
    BOOL DeleteObject();
    operator HFONT() const { return m_hObject; }
    HFONT GetSafeHandle() const { return m_hObject; }

private:
    HFONT m_hObject = nullptr;
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    // A temporary object for a handle; valid while the handle is.
    static CDC* FromHandle(HDC dc);

    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    CFont* SelectObject(CFont* font);
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    void FillSolidRect(const RECT* rect, COLORREF color);
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(class CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(class CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// COLORREF to and from Qt.
QColor QColorFromColorRef(COLORREF color);
