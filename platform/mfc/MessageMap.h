/*
 * Macros that build a per-class table leading from a message number to a member function.
 * BEGIN_MESSAGE_MAP opens a static function that holds the table, the ON_ macros add one row
 * apiece, and END_MESSAGE_MAP closes the table and links it to the base class. A search can start
 * at the virtual GetMessageMap, which yields the table of the object's real class, and climb
 * through pfnGetBaseMap. The row macros work only between BEGIN and END, because their thunks cast
 * to the ThisClass alias declared there.
 */
#pragma once

// Static message maps. A map is a const array of entries and a pointer to the base class's map;
// each entry carries a small typed thunk that unpacks WPARAM/LPARAM and calls the handler.

#include "platform/win32/Types.h"

class CCmdTarget;

// Returns true when the handler took the message; writes the message's result.
using AFX_THUNK = bool (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The thunks are lambdas without captures, so they convert to plain function pointers and a row
// holds no state.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // message, or WM_COMMAND / a reflected message with a code
    UINT nCode;      // notification code for WM_COMMAND entries
    UINT nID;        // first control or command id (0 with nLastID 0: any)
    // Last id of the range, itself included: ON_COMMAND with id 5 stores 5 in both fields.
    UINT nLastID;
    // Null only in the row that ends the table; no count is stored, so a search has to stop there.
    AFX_THUNK pfn;
};

// The base map is named by a function because each table is a local static that other classes
// cannot refer to directly.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the access level at protected, so members declared after it need their own access
// specifier. The override requires a base class that already has a virtual GetMessageMap.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Leaves the array's brace open, so only row macros may follow until END_MESSAGE_MAP. The alias is
// marked maybe_unused because a map without rows never mentions it.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
            { 0, 0, 0, 0, nullptr }                                                                \
        };                                                                                         \
        static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
        return &messageMap;                                                                        \
    }

// An unchecked downcast: a table may only be applied to objects of its own class or of classes
// derived from it.
#define AFX_SELF static_cast<ThisClass*>(t)

// The thunk returns true whatever the handler did, so default processing happens only if the
// handler asks for it. The result is left as the caller set it.
#define ON_WM_PAINT()                                                                              \
    { WM_PAINT, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) { AFX_SELF->OnPaint(); return true; } },

#define ON_WM_DESTROY()                                                                            \
    { WM_DESTROY, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) { AFX_SELF->OnDestroy(); return true; } },

#define ON_WM_NCDESTROY()                                                                          \
    { WM_NCDESTROY, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) { AFX_SELF->OnNcDestroy(); return true; } },

// Only the timer id reaches the handler; the callback address in lParam is ignored.
#define ON_WM_TIMER()                                                                              \
    { WM_TIMER, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT*) {                         \
        AFX_SELF->OnTimer(static_cast<UINT_PTR>(w)); return true; } },

#define ON_WM_QUERYDRAGICON()                                                                      \
    { WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT* r) {                   \
        *r = reinterpret_cast<LRESULT>(AFX_SELF->OnQueryDragIcon()); return true; } },

// The command is passed on unmasked. The system uses its low four bits, so a handler compares (nID
// & 0xFFF0) with the SC_ values: 0xF032 then matches SC_MAXIMIZE, 0xF030.
#define ON_WM_SYSCOMMAND()                                                                         \
    { WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT*) {                    \
        AFX_SELF->OnSysCommand(static_cast<UINT>(w), l); return true; } },

// The CDC is the single shared wrapper of CDC::FromHandle, so the handler must not keep the
// pointer. Its return value becomes the message's result, where nonzero means that the background
// is erased.
#define ON_WM_ERASEBKGND()                                                                         \
    { WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT* r) {                    \
        *r = AFX_SELF->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))); return true; } },

// The coordinates are taken as signed 16-bit values, since a captured mouse can be left of or
// above the client area: 0xFFFB becomes -5, not 65531.
#define ON_WM_MOUSEMOVE()                                                                          \
    { WM_MOUSEMOVE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT*) {                     \
        AFX_SELF->OnMouseMove(static_cast<UINT>(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); return true; } },

// The low word of lParam is the hit-test code and the high word the mouse message that caused it.
#define ON_WM_SETCURSOR()                                                                          \
    { WM_SETCURSOR, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) {                   \
        *r = AFX_SELF->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l)); \
        return true; } },

// The point is in screen coordinates; a menu opened from the keyboard arrives as (-1, -1), which
// the signed extraction preserves.
#define ON_WM_CONTEXTMENU()                                                                        \
    { WM_CONTEXTMENU, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT*) {                   \
        AFX_SELF->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)),                       \
                                CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))); return true; } },

// A message handled by a member `LRESULT handler(WPARAM, LPARAM)`.
#define ON_MESSAGE(message, memberFxn)                                                             \
    { message, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) {                        \
        *r = AFX_SELF->memberFxn(w, l); return true; } },

// WM_COMMAND with a command id (menu item, accelerator, button click).
#define ON_COMMAND(id, memberFxn)                                                                  \
    { WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) { \
        AFX_SELF->memberFxn(); return true; } },

// A control's notification that its parent reflected back to it.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                        \
    { WM_COMMAND + WM_REFLECT_BASE, static_cast<UINT>(code), 0, 0,                                 \
      [](CCmdTarget* t, WPARAM, LPARAM, LRESULT*) { AFX_SELF->memberFxn(); return true; } },

// WM_CTLCOLOR* reflected back to the control; the handler returns the brush to paint with.
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    { WM_CTLCOLORSTATIC + WM_REFLECT_BASE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT* r) { \
        *r = reinterpret_cast<LRESULT>(AFX_SELF->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)), 0)); \
        return true; } },
