#include "platform/Dialog.h"

#include "platform/DataExchange.h"
#include "binfmt/DlgInit.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "platform/OleControlSite.h"
#include "platform/Resources.h"
#include "platform/Static.h"
#include "platform/WinApp.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QWidget>

#include <memory>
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
        POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        if (at.x == -1 && at.y == -1) {
            at = { 0, 0 };
            ClientToScreen(hwnd, &at);
        }
        platform::TrackSystemMenu(hwnd, at);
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
    hwnd->cwnd = this;
    m_pfnSuper = DefDlgProcW;
    hwnd->wndProc = AfxWndProc;
    m_pTemplate = &dialog;

    HFONT font = nullptr;
    if (dialog.style & DS_SETFONT) {
        const LOGFONTW lf = LogFontFromFace(dialog.typeface.c_str(), dialog.pointSize, dialog.weight, dialog.italic);
        font = CreateFontIndirectW(&lf);
        platform::dialogFonts()[hwnd] = font;
        hwnd->font = font;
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
        // The first item in tab order that takes the focus gets it, as the dialog manager does.
        for (const QWidget* w = hwnd->widget->nextInFocusChain(); w && w != hwnd->widget; w = w->nextInFocusChain()) {
            HWND item = platform::WindowFromWidget(w);
            if (item && (item->style & WS_TABSTOP) && (item->style & WS_VISIBLE) && !(item->style & WS_DISABLED)) {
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
        if (!child || !child->widget)
            continue;
        const bool tabStop = (child->style & WS_TABSTOP) != 0;
        child->widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
        if (!tabStop)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, child->widget);
        previous = child->widget;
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
    while (owner && (owner->style & WS_CHILD))
        owner = owner->parent;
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
        if (owner && m_hWnd->widget)
            m_hWnd->widget->setWindowModality(Qt::WindowModal);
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
    if (IsWindow(m_hWnd) && m_hWnd->widget)
        m_hWnd->widget->hide();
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
                if (child->className == kButtonClass && (child->style & 0x0F) == BS_DEFPUSHBUTTON) {
                    id = child->id;
                    button = child;
                    break;
                }
            }
            SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        if (msg->wParam == VK_APPS) {
            SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(-1, -1));
            return TRUE;
        }
    }
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_SPACE) {
        // Alt+Space opens the window's system menu below the top-left corner of its client area.
        POINT at { 0, 0 };
        ::ClientToScreen(m_hWnd, &at);
        platform::TrackSystemMenu(m_hWnd, at);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}
