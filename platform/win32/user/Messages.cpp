#include "platform/win32/user/Window.h"

#include "platform/win32/user/MessagePump.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimerEvent>

#include <algorithm>
#include <unordered_map>

// Sending and posting messages, window timers, and the position of the last message retrieved.

namespace {

DWORD g_messagePos = 0;

platform::PreTranslateHook& preTranslateHook()
{
    static platform::PreTranslateHook hook = nullptr;
    return hook;
}

// Posted messages and window timers travel through this one object, so that a message for a window
// that has gone meanwhile is dropped rather than delivered to freed memory.
class Dispatcher final : public QObject {
public:
    static constexpr QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x57);

    struct PostedEvent final : QEvent {
        explicit PostedEvent(const MSG& m) : QEvent(kPostedMessage), msg(m) { }
        MSG msg;
    };

    struct Timer {
        HWND hwnd;
        UINT_PTR id;
    };
    std::unordered_map<int, Timer> timers;

    static Dispatcher& instance()
    {
        static Dispatcher* dispatcher = new Dispatcher;
        return *dispatcher;
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == kPostedMessage) {
            const MSG& m = static_cast<PostedEvent*>(e)->msg;
            if (IsWindow(m.hwnd)) {
                platform::RecordMessagePos(QCursor::pos());
                MSG copy = m;
                if (!platform::PreTranslate(&copy))
                    SendMessageW(m.hwnd, m.message, m.wParam, m.lParam);
            }
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        const auto it = timers.find(e->timerId());
        if (it == timers.end())
            return;
        const Timer timer = it->second;
        if (!IsWindow(timer.hwnd))
            return;
        platform::RecordMessagePos(QCursor::pos());
        SendMessageW(timer.hwnd, WM_TIMER, timer.id, 0);
    }
};

} // namespace

namespace platform {

void RecordMessagePos(const QPoint& global)
{
    g_messagePos = MAKELONG(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()));
}

void SetPreTranslateHook(PreTranslateHook hook)
{
    preTranslateHook() = hook;
}

BOOL PreTranslate(MSG* msg)
{
    return preTranslateHook() ? preTranslateHook()(msg) : FALSE;
}

LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(hwnd, message, wParam, lParam);
}

} // namespace platform

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd) || !hwnd->wndProc)
        return 0;
    return hwnd->wndProc(hwnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd))
        return FALSE;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    QCoreApplication::postEvent(&Dispatcher::instance(), new Dispatcher::PostedEvent(msg));
    return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

DWORD GetMessagePos()
{
    return g_messagePos;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void*)
{
    if (!IsWindow(hwnd) || hwnd->destroying)
        return 0;
    Dispatcher& dispatcher = Dispatcher::instance();
    // Setting a timer again under the same id restarts it, as on Windows.
    KillTimer(hwnd, id);
    const int qtId = dispatcher.startTimer(static_cast<int>(std::max<UINT>(elapseMs, 1)));
    if (qtId == 0)
        return 0;
    hwnd->timers[id] = qtId;
    dispatcher.timers[qtId] = { hwnd, id };
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    if (!IsWindow(hwnd))
        return FALSE;
    const auto it = hwnd->timers.find(id);
    if (it == hwnd->timers.end())
        return FALSE;
    Dispatcher& dispatcher = Dispatcher::instance();
    dispatcher.killTimer(it->second);
    dispatcher.timers.erase(it->second);
    hwnd->timers.erase(it);
    return TRUE;
}
