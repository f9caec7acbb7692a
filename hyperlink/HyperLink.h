#pragma once

// CHyperLink: a static text of a dialog that behaves as a hyperlink. Its text is its target; it is
// drawn in the link colour, red and underlined while the pointer is over it, and in the visited
// colour once its target has been opened. Over it the pointer is the desktop's pointing hand, and a
// tooltip shows the target. A click opens the target (LinkOpening.h).
//
// The label is also a stop of its dialog's tab order: focused, it is underlined in its own colour,
// and Enter or Space opens the target, once for each press.
//
// The label sets itself up when a dialog's data exchange binds it to its static control; after that
// it works by itself and offers no setters.

#include "platform/mfc/GdiObjects.h"
#include "platform/mfc/Static.h"
#include "platform/mfc/String.h"
#include "platform/mfc/ToolTipCtrl.h"

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void PreSubclassWindow() override;

    HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnLabelClicked();
    BOOL OnEraseBkgnd(CDC* dc);
    LRESULT OnSetFocus(WPARAM, LPARAM);
    LRESULT OnKillFocus(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void ResizeToText();
    void LoadHandCursor();
    void ShowUnderline();

    COLORREF m_colorLink;
    COLORREF m_colorVisited;
    COLORREF m_colorHover;
    BOOL m_bPointerOver;
    BOOL m_bFocused;
    BOOL m_bWasOpened;
    int m_underlineMode;   // -1: underlined while the pointer is over the label
    BOOL m_bFitToText;
    CString m_target;
    CFont m_fontUnderlined;
    CFont m_fontPlain;
    HCURSOR m_hHandCursor;
    CToolTipCtrl m_tip;
    UINT m_hoverTimerId;

    friend struct HyperLinkProbe;   // tests look at the label's state
};
