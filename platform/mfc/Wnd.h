#pragma once

// CObject, CCmdTarget and CWnd: the framework's window object, attached to a window record, with
// message-map dispatch and the default processing behind it.

#include "platform/mfc/MessageMap.h"
#include "platform/mfc/String.h"
#include "platform/win32/Types.h"
#include "platform/win32/ole/Ole.h"
#include "platform/win32/user/Window.h"

#include <cstdarg>
#include <memory>

class CDC;
class CDataExchange;
class COleControlSite;
class COleControlContainer;
class CMenu;

struct CPoint : POINT {
    CPoint() = default;
    CPoint(int x0, int y0) { x = x0; y = y0; }
};

struct CRect : RECT {
    CRect() = default;
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& r) : RECT(r) { }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};

class CObject;

// The framework's run-time class record: a class's name, its base and, for classes that can be made
// by name, a factory.
struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(className) (&className::class##className)

#define DECLARE_DYNCREATE(className)                                                               \
public:                                                                                            \
    static const CRuntimeClass class##className;                                                   \
    static CObject* CreateObject();                                                                \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNCREATE(className, baseClassName)                                              \
    CObject* className::CreateObject() { return new className; }                                   \
    const CRuntimeClass className::class##className = { #className, RUNTIME_CLASS(baseClassName),  \
                                                        &className::CreateObject };                \
    const CRuntimeClass* className::GetRuntimeClass() const { return RUNTIME_CLASS(className); }

class CCmdTarget : public CObject {
public:
    // Searches the message maps derived-first; true when an entry took the message.
    bool DispatchToMaps(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWnd : public CCmdTarget, public platform::WindowObject {
public:
    static const CRuntimeClass classCWnd;
    const CRuntimeClass* GetRuntimeClass() const override;

    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }

    // The framework object attached to a window; a temporary one for windows that have none.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);

    // Attaches this object to an existing window and routes its messages here.
    BOOL SubclassWindow(HWND hwnd);
    HWND Detach();

    virtual BOOL DestroyWindow();
    // Creates a child window; the base makes none (a control wrapper makes its control).
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context = nullptr);
    // Creates the control of class `clsid` as a child window of `parent`, with no saved state.
    BOOL CreateControl(const CLSID& clsid, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();
    virtual void DoDataExchange(CDataExchange* dx);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A parent hands a child its own notification; true when the child handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Runs the data exchange; FALSE if a validation failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Window operations.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* timerProc);
    BOOL KillTimer(UINT_PTR id);
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    CWnd* GetParent() const;
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    BOOL IsIconic() const;
    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable = TRUE);
    DWORD GetStyle() const;
    void SetWindowText(LPCWSTR text);
    void GetWindowText(CString& text) const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    CMenu* GetSystemMenu(BOOL revert) const;
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // Calls a dispatch member of the control hosted in this window. The argument list is described by
    // `paramInfo`, a string of VTS_ codes. Throws COleException or COleDispatchException on failure.
    void InvokeHelper(DISPID dispId, WORD flags, VARTYPE returnType, void* returnValue, const BYTE* paramInfo, ...);

    COleControlSite* m_pCtrlSite = nullptr;   // the control site when this window hosts a control
    std::unique_ptr<COleControlContainer> m_pCtrlCont;   // the controls of a dialog, while its window lives
    std::unique_ptr<COleControlSite> m_pOwnedSite;       // the site of a control made by CreateControl

    // Handlers with the framework's default behaviour.
    void OnPaint();
    void OnDestroy();
    void OnNcDestroy();
    void OnTimer(UINT_PTR id);
    void OnSysCommand(UINT id, LPARAM lParam);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

protected:
    // Passes the message being handled on to the default processing.
    LRESULT Default();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Reflects a child's notification back to the child; true when the child handled it.
    static BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    WNDPROC m_pfnSuper = nullptr;   // the window's procedure before the framework took it over

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    bool m_bTemporary = false;
};

// The framework's window procedure: finds the CWnd of the window and calls its WindowProc.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The walk of the message pump before dispatch: each window from the target up to its top-level
// window may claim the message in PreTranslateMessage.
BOOL AfxPreTranslateMessage(MSG* msg);
