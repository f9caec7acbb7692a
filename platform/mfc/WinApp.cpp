/*
 * Starts and ends the program around one application object. The CWinApp constructor records the
 * object in g_app, so it must exist before AfxWinMain runs, as a global does. AfxWinMain then
 * makes the Qt application, names the object and calls InitInstance, followed by Run or
 * ExitInstance. Message boxes take their caption and parent from the same object, and a handler,
 * when set, answers them instead of Qt.
 */
#include "platform/mfc/WinApp.h"

#include "platform/win32/comctl/ToolTip.h"
#include "platform/win32/user/Resources.h"
#include "platform/win32/user/Session.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace {

CWinApp* g_app = nullptr;

std::function<int(const platform::MessageBoxRequest&)>& messageBoxHandler()
{
    // Made on first use, so a handler can be set at any point of static initialisation.
    static std::function<int(const platform::MessageBoxRequest&)> handler;
    return handler;
}

QMessageBox::Icon iconFor(UINT type)
{
    // The button bits share this value, so they are masked off before the icon is compared.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the slot, and its registration must survive this
    // one.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    // The exit code is the event loop's. AfxWinMain calls ExitInstance only when start-up fails,
    // so an override of Run has to call it itself.
    const int code = QApplication::exec();
    ExitInstance();
    return code;
}

void CWinApp::SetRegistryKey(LPCWSTR company)
{
    m_registryKey = company ? company : L"";
    // Points into m_registryKey, so it must be set again after each assignment to that string.
    m_pszRegistryKey = m_registryKey.c_str();
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return LoadIconW(nullptr, MAKEINTRESOURCE(id));
}

void CWinApp::OnHelp()
{
    // The application installs no help file, so there is nothing to show.
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

void AfxClearMainWnd()
{
    if (g_app)
        g_app->m_pMainWnd = nullptr;
}

void AfxEnableControlContainer()
{
    // Every dialog of the layer can host controls; the container is made when a template needs it.
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    platform::RegisterToolTipClass();
    return TRUE;
}

std::wstring AfxAppNameFromExecutable()
{
    // The running program's own file, whatever name or link it was started through.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdWString();
}

int AfxWinMain(int argc, char** argv)
{
    platform::InstallThreadStartCheck();
    QApplication application(argc, argv);
    platform::InstallMessagePump();
    platform::InstallTerminationHandler();
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->m_appName = AfxAppNameFromExecutable();
    // Set before InitInstance, so that a message box shown during start-up already has its
    // caption. The pointer stays valid as long as m_appName is unchanged.
    app->m_pszAppName = app->m_appName.c_str();

    int code = 0;
    if (app->InitInstance())
        code = app->Run();
    else
        code = app->ExitInstance();
    // Objects handed to deleteLater once the loop has ended would otherwise still be pending; they
    // are deleted here while the QApplication exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT)
{
    platform::MessageBoxRequest request;
    request.text = text ? text : L"";
    request.caption = g_app ? g_app->m_pszAppName : L"";
    request.type = type;
    if (messageBoxHandler())
        return messageBoxHandler()(request);

    CWnd* main = AfxGetMainWnd();
    QWidget* parent = main ? platform::WindowWidget(main->m_hWnd) : nullptr;
    // A main window that is not on screen yet cannot serve as parent, so the box stands alone.
    if (parent && !parent->isVisible())
        parent = nullptr;
    QMessageBox box(iconFor(type), QString::fromStdWString(request.caption), QString::fromStdWString(request.text),
                    QMessageBox::Ok, parent);
    // Qt would otherwise guess the format, and text with tags in it could be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return IDOK;
}

namespace platform {

void SetMessageBoxHandler(std::function<int(const MessageBoxRequest&)> handler)
{
    messageBoxHandler() = std::move(handler);
}

} // namespace platform
