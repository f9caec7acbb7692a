/*
 * Lets code written against the Win32 API compile on the layer by supplying its integer types,
 * opaque handles, message numbers, style bits and status codes. A message reaches a WNDPROC as a
 * number with two pointer-sized parameters, which often carry two 16-bit halves: the MAKE helpers
 * pack them, and LOWORD, HIWORD and the signed GET_X_LPARAM and GET_Y_LPARAM take them apart. Some
 * constants are single bits to combine and others are numbers inside a masked field, so they need
 * different tests. The header holds no state.
 */
#pragma once

// The handful of Windows types, records and constants the program and the gauge control use.
// Our own declarations: values follow the documented Windows ones so that stored data and the
// program's arithmetic keep their meaning.

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using SHORT = int16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HRESULT = int32_t;
using SCODE = int32_t;
using DISPID = int32_t;
using VARTYPE = uint16_t;
using COLORREF = uint32_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;
using LPCTSTR = const wchar_t*;

// BOOL is an int, so a result can be true without being 1; test it against FALSE rather than TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are opaque pointers to the layer's own records.
struct HWND__;
// A separate incomplete type for each kind of handle lets the compiler reject an HDC where an
// HFONT is wanted. HGDIOBJ is void*, so that check is lost there.
struct HDC__;
struct HFONT__;
struct HBRUSH__;
struct HICON__;
struct HMENU__;
struct HKEY__;
struct HINSTANCE__;
using HWND = HWND__*;
using HDC = HDC__*;
using HFONT = HFONT__*;
using HBRUSH = HBRUSH__*;
using HICON = HICON__*;
using HCURSOR = HICON__*;   // a cursor is an icon with a hot spot
using HMENU = HMENU__*;
using HKEY = HKEY__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
using HGDIOBJ = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// By the Windows convention right and bottom lie just outside, so the width is right - left: 10 to
// 70 is 60 wide.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// What wParam and lParam hold depends on `message`. A default-made record is WM_NULL for no
// window.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

constexpr COLORREF RGB(int r, int g, int b)
{
    // Red is in the lowest byte: RGB(255, 128, 0) is 0x000080FF. The masks keep a part above 255
    // from spilling into its neighbour, so 256 becomes 0.
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
// On a 64-bit build the bits above the low 32 are dropped.
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// `hi` is widened before the shift, because as a promoted int 0x8000 << 16 would not fit:
// MAKELONG(0x1234, 0x8000) is 0x80001234.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
// Keeps the low 16 bits of each number: MAKELPARAM(-5, 10) is 0x000AFFFB. Coordinates outside
// -32768 to 32767 do not survive.
constexpr LPARAM MAKELPARAM(int lo, int hi) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi))); }
// Signed coordinates packed in an LPARAM or in GetMessagePos's result.
constexpr int GET_X_LPARAM(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
// The cast to int16_t brings the sign back: a half of 0xFFFB gives -5, where HIWORD would give
// 65531. Windows left of or above the main screen have such coordinates.
constexpr int GET_Y_LPARAM(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

// Resource names: an ordinal below 0x10000 stands where a name would.
inline LPCWSTR MAKEINTRESOURCE(unsigned id) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id)); }
// Has to be asked before the pointer is read as text, since an ordinal such as 128 is no address.
// Null also passes as an ordinal.
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
// The last message a window gets, after WM_DESTROY, so per-window data can be released here.
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// Keys pressed with Alt held, and F10, arrive as this instead of WM_KEYDOWN.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// Takes the place of the second WM_LBUTTONDOWN: a double-click arrives as down, up, double-click,
// up.
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_USER = 0x0400;

// The framework's reflection offset: a parent sends a control's own notification back to it as
// message + WM_REFLECT_BASE.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Command ids and notifications.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
// Shared by controls that need no id of their own, so it cannot find a particular one.
constexpr int IDC_STATIC = -1;
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;
// The same value as STN_CLICKED, so a notification code has a meaning only together with the
// control that sent it.
constexpr WORD BN_CLICKED = 0;

// WM_SETICON.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// Hit-test code for WM_SETCURSOR.
constexpr int HTCLIENT = 1;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. Compare (style & WS_CAPTION) with WS_CAPTION,
// since a border alone already makes the result nonzero.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// This and WS_MAXIMIZEBOX share their bits with WS_GROUP and WS_TABSTOP; which is meant depends on
// whether the window is a framed one or a control in a dialog.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_CENTER = 0x0800;

// Static control styles.
// Window class style: the class takes double-clicks (WM_LBUTTONDBLCLK for the second press).
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
// The types below this mask are numbers, not bits: SS_ICON is 3, the same as SS_CENTER | SS_RIGHT.
// Mask first, then compare: 0x0103 & 0x001F is 3, an icon with SS_NOTIFY.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;

// GetWindowLong indices.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
// GetWindowLongPtr and GetClassLongPtr indices.
constexpr int GWLP_WNDPROC = -4;
// Pointer-sized like the procedure index; LONG has 32 bits here and would cut an address on a
// 64-bit build.
constexpr int GWLP_USERDATA = -21;
constexpr int GCLP_WNDPROC = -24;

// GetWindow relations.
constexpr UINT GW_OWNER = 4;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
// These flags name what SetWindowPos leaves as it is, so the matching arguments are ignored.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// System metrics.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// System colours.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Message boxes.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// The icons are numbers in this field: MB_ICONEXCLAMATION, 0x30, contains the bits of both 0x10
// and 0x20, so mask before comparing.
constexpr UINT MB_ICONMASK = 0x000000F0;

// Virtual keys.
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key.
constexpr UINT VK_MENU = 0x12;

// System commands.
constexpr UINT SC_SIZE = 0xF000;
// Windows uses the low four bits of the command itself, so WM_SYSCOMMAND's wParam is masked with
// 0xFFF0 before it is compared.
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// Help command.
constexpr UINT ID_HELP = 0xE146;

// HRESULTs.
constexpr HRESULT S_OK = 0;
// Counts as success: SUCCEEDED(S_FALSE) is true, so compare with S_OK where the difference
// matters.
constexpr HRESULT S_FALSE = 1;
// Failure codes have the top bit set and do not fit an int32_t as written; the cast makes them
// negative, which is what SUCCEEDED and FAILED test.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
