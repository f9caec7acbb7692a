#include "platform/mfc/Dialog.h"

#include "binfmt/DlgInit.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/OleControlSite.h"
#include "platform/mfc/Static.h"
#include "platform/mfc/WinApp.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/DialogManager.h"
#include "platform/win32/user/MenuManager.h"
#include "platform/win32/user/Resources.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QWidget>

#include <cwchar>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace {

bool isOfClass(HWND hwnd, LPCWSTR className)
{
    // Window class names are at most 256 characters long.
    wchar_t name[257];
    GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
    return std::wcscmp(name, className) == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT idTemplate, CWnd* parent)
    : m_nIDTemplate(idTemplate)
    , m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    if (IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    // A dialog that never made its window is forgotten as the main window here.
    if (AfxGetMainWnd() == this)
        AfxClearMainWnd();
}

bool CDialog::CreateFromTemplate(const DialogTemplate& dialog, HWND owner)
{
    const platform::DialogUnits units = platform::DialogUnitsFor(dialog);
    HWND hwnd = CreateWindowExW(dialog.exStyle, kDialogClass, dialog.caption.c_str(), dialog.style & ~WS_VISIBLE,
                                units.toPixelsX(dialog.x), units.toPixelsY(dialog.y), units.toPixelsX(dialog.cx),
                                units.toPixelsY(dialog.cy), owner, 0);
    if (!hwnd)
        return false;
    // The framework owns the dialog's procedure; the dialog manager's is the default behind it.
    m_hWnd = hwnd;
    platform::SetWindowObject(hwnd, this);
    m_pfnSuper = DefDlgProcW;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    m_pTemplate = &dialog;

    HFONT font = nullptr;
    if (dialog.style & DS_SETFONT) {
        const LOGFONTW lf = LogFontFromFace(dialog.typeface.c_str(), dialog.pointSize, dialog.weight, dialog.italic);
        font = CreateFontIndirectW(&lf);
        platform::SetDialogFont(hwnd, font);
    }

    for (const DialogItemTemplate& item : dialog.items) {
        if (platform::IsOleControlItem(item))
            continue;
        LPCWSTR className = item.classAtom == kButtonAtom ? kButtonClass
            : item.classAtom == kStaticAtom                 ? kStaticClass
                                                            : item.className.c_str();
        HWND child = CreateWindowExW(item.exStyle, className, item.text.c_str(), item.style | WS_CHILD,
                                     units.toPixelsX(item.x), units.toPixelsY(item.y), units.toPixelsX(item.cx),
                                     units.toPixelsY(item.cy), hwnd, item.id);
        if (!child)
            return false;
        // An icon static names its icon by the resource ordinal in place of its text.
        if (item.textOrdinal && (item.style & SS_TYPEMASK) == SS_ICON && item.classAtom == kStaticAtom)
            SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCE(item.textOrdinal))), 0);
        if (font)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    const LRESULT focusDefault = SendMessageW(hwnd, WM_INITDIALOG, 0, 0);
    if (m_bEnded || !IsWindow(hwnd))
        return IsWindow(hwnd);
    FixTabOrder();
    if (focusDefault) {
        // The first item in tab order (template order) that takes the focus gets it, as the dialog
        // manager does. Qt's focus chain is a ring that need not start at the dialog's first item.
        for (const DialogItemTemplate& each : dialog.items) {
            HWND item = ::GetDlgItem(hwnd, each.id);
            const DWORD style = static_cast<DWORD>(GetWindowLongW(item, GWL_STYLE));
            if (platform::WindowWidget(item) && (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
                SetFocus(item);
                break;
            }
        }
    }
    return true;
}

void CDialog::FixTabOrder()
{
    // Template order is the tab order, whatever order the windows were made in.
    QWidget* previous = nullptr;
    for (const DialogItemTemplate& item : m_pTemplate->items) {
        HWND child = ::GetDlgItem(m_hWnd, item.id);
        QWidget* widget = platform::WindowWidget(child);
        if (!widget)
            continue;
        const bool tabStop = (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) != 0;
        // A click on a static text moves no focus, as on Windows; Tab still stops at one.
        const Qt::FocusPolicy takesFocus = isOfClass(child, kStaticClass) ? Qt::TabFocus : Qt::StrongFocus;
        widget->setFocusPolicy(tabStop ? takesFocus : Qt::NoFocus);
        if (!tabStop)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* dialog = platform::Resources().dialog(m_nIDTemplate);
    if (!dialog)
        return -1;

    // Without a parent the application's main window owns the dialog, unless it is the dialog itself.
    CWnd* ownerWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = ownerWnd && ownerWnd != this ? ownerWnd->m_hWnd : nullptr;
    while (owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    bool ownerDisabled = false;
    if (IsWindow(owner) && IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }

    m_bEnded = false;
    m_nModalResult = -1;
    if (CreateFromTemplate(*dialog, owner) && !m_bEnded) {
        // A template at 0, 0 without a position style is centred over the owner, or on the screen.
        if (dialog->x == 0 && dialog->y == 0)
            CenterWindow();
        // The window manager is told too, so that it keeps the dialog above its owner and sends
        // clicks on the owner to it.
        if (QWidget* widget = platform::WindowWidget(m_hWnd); owner && widget)
            widget->setWindowModality(Qt::WindowModal);
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_pLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pLoop = nullptr;
    }

    // The owner is enabled again before the dialog goes, so that it can take the activation back.
    if (ownerDisabled && IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    if (IsWindow(m_hWnd))
        DestroyWindow();
    m_hWnd = nullptr;
    m_pTemplate = nullptr;
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    m_bEnded = true;
    if (QWidget* widget = platform::WindowWidget(m_hWnd))
        widget->hide();
    if (m_pLoop)
        m_pLoop->exit(result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    bool hasControls = false;
    for (const DialogItemTemplate& item : m_pTemplate->items)
        hasControls = hasControls || platform::IsOleControlItem(item);
    if (hasControls) {
        m_pCtrlCont = std::make_unique<COleControlContainer>(this);
        if (!m_pCtrlCont->CreateDlgControls(*m_pTemplate, platform::Resources().data(RT_DLGINIT, m_nIDTemplate))) {
            EndDialog(-1);
            return FALSE;
        }
    }
    return OnInitDialog();
}

BOOL CDialog::ExecuteDlgInit(UINT idTemplate)
{
    const auto resource = platform::Resources().data(RT_DLGINIT, idTemplate);
    if (resource.empty())
        return TRUE;
    const binfmt::DlgInitParse parsed = binfmt::parseDlgInit(resource);
    // The records of this layer's dialogs are all for controls, which took theirs at creation; the
    // list and combo box records that the walk would otherwise fill have no control here.
    return parsed.ok() ? TRUE : FALSE;
}

BOOL CDialog::OnInitDialog()
{
    ExecuteDlgInit(m_nIDTemplate);
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // The dialog manager's keyboard handling for the dialog and its items.
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_ESCAPE) {
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        }
        if (msg->wParam == VK_RETURN) {
            // Enter presses the default push button, else gives IDOK.
            int id = IDOK;
            HWND button = nullptr;
            for (HWND child : platform::ChildWindows(m_hWnd)) {
                if (isOfClass(child, kButtonClass) && (GetWindowLongW(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
                    id = GetDlgCtrlID(child);
                    button = child;
                    break;
                }
            }
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
    }
    // The Menu key and Shift+F10 ask for the context menu of the focused control, with no pointer
    // position, as on Windows.
    if ((msg->message == WM_KEYDOWN && msg->wParam == VK_APPS)
        || (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000))) {
        // The key went to the focused control, or to the dialog when none has the focus.
        HWND source = msg->hwnd && ::GetParent(msg->hwnd) == m_hWnd ? msg->hwnd : m_hWnd;
        SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(source), MAKELPARAM(-1, -1));
        return TRUE;
    }
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_SPACE) {
        // Alt+Space opens the window's system menu below the top-left corner of its client area.
        POINT at { 0, 0 };
        ::ClientToScreen(m_hWnd, &at);
        platform::TrackSystemMenu(m_hWnd, at, true);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}
