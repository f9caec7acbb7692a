#include "platform/win32/user/Window.h"

#include "platform/win32/user/EventTranslation.h"
#include "platform/win32/user/MessageQueue.h"

#include <QCoreApplication>
#include <QPoint>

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
// that has gone meanwhile is dropped rather than delivered to freed memory. Its events become
// messages in the event translation.
class Dispatcher final : public QObject {
public:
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
        if (e->type() == platform::PostedMessageEvent::kType || e->type() == QEvent::Timer) {
            platform::TranslateEvent(this, e);
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

namespace platform {

void RecordMessagePos(const QPoint& global)
{
    g_messagePos = MAKELONG(static_cast<WORD>(global.x()), static_cast<WORD>(global.y()));
}

bool FindQueueTimer(int qtTimerId, HWND* hwnd, UINT_PTR* id)
{
    const auto& timers = Dispatcher::instance().timers;
    const auto it = timers.find(qtTimerId);
    if (it == timers.end())
        return false;
    *hwnd = it->second.hwnd;
    *id = it->second.id;
    return true;
}

void SetPreTranslateHook(PreTranslateHook hook)
{
    preTranslateHook() = hook;
}

BOOL PreTranslate(MSG* msg)
{
    return preTranslateHook() ? preTranslateHook()(msg) : FALSE;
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
    QCoreApplication::postEvent(&Dispatcher::instance(), new platform::PostedMessageEvent(msg));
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
