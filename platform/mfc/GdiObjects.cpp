/*
 * Ties drawing handles to the lifetime of C++ objects. A paint or client DC is acquired in a
 * constructor and given back in the destructor, and the window handle is kept so that both calls
 * name the same window. CFont frees its handle through DeleteObject.
 */
#include "platform/mfc/GdiObjects.h"

#include "platform/mfc/Wnd.h"

BOOL CFont::CreateFontIndirect(const LOGFONTW* lf)
{
    // Frees the font held so far, so one CFont can be created repeatedly without leaking.
    DeleteObject();
    m_hObject = CreateFontIndirectW(lf);
    return m_hObject != nullptr;
}

BOOL CFont::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // A stock font is not this object's to delete; only the pointer to it is dropped.
    if (!m_hObject->stock)
        delete m_hObject;
    m_hObject = nullptr;
    return TRUE;
}

CDC* CDC::FromHandle(HDC dc)
{
    // One temporary wrapper per handle is enough: handlers use it only while the message lasts.
    static CDC temporary;
    temporary.m_hDC = dc;
    return dc ? &temporary : nullptr;
}

CFont* CDC::SelectObject(CFont* font)
{
    ::SelectObject(m_hDC, font ? font->GetSafeHandle() : nullptr);
    return nullptr;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    if (m_hDC && m_hDC->painter && rect)
        m_hDC->painter->fillRect(platform::QRectFromRect(*rect), QColorFromColorRef(color));
}

CPaintDC::CPaintDC(CWnd* wnd)
    : m_hWnd(wnd->m_hWnd)
{
    m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd)
    : m_hWnd(wnd->m_hWnd)
{
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
}
