#include "platform/win32/comctl/ToolTip.h"

#include "platform/win32/user/Controls.h"
#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

#include <unordered_map>
#include <vector>

namespace {

constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kLeaveTimer = 2;
constexpr UINT_PTR kAutoPopTimer = 3;
constexpr UINT kLeavePeriodMs = 100;

struct Tool {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect;
    std::wstring text;
};

enum class TipState { Idle, Waiting, Showing };

struct ToolTipState {
    std::vector<Tool> tools;
    TipState state = TipState::Idle;
    const Tool* current = nullptr;
};

std::unordered_map<HWND, ToolTipState>& states()
{
    static std::unordered_map<HWND, ToolTipState> map;
    return map;
}

// The delay before a tip shows: the desktop style's wake-up delay. A tip stays up ten times as long,
// as the Windows control's default times are.
UINT initialDelayMs()
{
    const int delay = QApplication::style() ? QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay) : 700;
    return static_cast<UINT>(delay > 0 ? delay : 700);
}

const Tool* toolAt(const ToolTipState& state, HWND hwnd, POINT client)
{
    for (const Tool& tool : state.tools) {
        if (tool.hwnd == hwnd && IsWindow(hwnd) && PtInRect(&tool.rect, client))
            return &tool;
    }
    return nullptr;
}

bool pointerInside(const Tool& tool)
{
    if (!IsWindow(tool.hwnd))
        return false;
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(tool.hwnd, &at);
    return PtInRect(&tool.rect, at) != FALSE;
}

void endTip(HWND hwnd, ToolTipState& state)
{
    KillTimer(hwnd, kInitialTimer);
    KillTimer(hwnd, kLeaveTimer);
    KillTimer(hwnd, kAutoPopTimer);
    if (state.state == TipState::Showing)
        QToolTip::hideText();
    state.state = TipState::Idle;
    state.current = nullptr;
}

void relay(HWND hwnd, ToolTipState& state, const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        const Tool* tool = toolAt(state, msg.hwnd, POINT { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) });
        if (!tool) {
            endTip(hwnd, state);
            return;
        }
        if (tool == state.current)
            return;
        endTip(hwnd, state);
        state.current = tool;
        state.state = TipState::Waiting;
        SetTimer(hwnd, kInitialTimer, initialDelayMs(), nullptr);
        SetTimer(hwnd, kLeaveTimer, kLeavePeriodMs, nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        endTip(hwnd, state);
        return;
    default:
        // Other messages tell the control nothing about the pointer.
        return;
    }
}

void onTimer(HWND hwnd, ToolTipState& state, UINT_PTR id)
{
    if (!state.current || !pointerInside(*state.current)) {
        endTip(hwnd, state);
        return;
    }
    if (id == kInitialTimer && state.state == TipState::Waiting) {
        KillTimer(hwnd, kInitialTimer);
        POINT at;
        GetCursorPos(&at);
        QToolTip::showText(QPoint(at.x, at.y), QString::fromStdWString(state.current->text));
        state.state = TipState::Showing;
        SetTimer(hwnd, kAutoPopTimer, initialDelayMs() * 10, nullptr);
    } else if (id == kAutoPopTimer) {
        // The tip has been up long enough. The tool stays current, so that moves inside it do not
        // bring the tip back; it shows again only after the pointer has left the tool and come back.
        KillTimer(hwnd, kAutoPopTimer);
        QToolTip::hideText();
        state.state = TipState::Idle;
    }
}

} // namespace

LRESULT ToolTipWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        states()[hwnd] = ToolTipState {};
        return 0;
    case WM_NCDESTROY: {
        if (const auto it = states().find(hwnd); it != states().end()) {
            endTip(hwnd, it->second);
            states().erase(it);
        }
        return 0;
    }
    default:
        break;
    }
    const auto it = states().find(hwnd);
    if (it == states().end())
        return DefWindowProcW(hwnd, message, wParam, lParam);
    ToolTipState& state = it->second;
    switch (message) {
    case TTM_ADDTOOLW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!info || !IsWindow(info->hwnd))
            return FALSE;
        // Adding tools moves the vector; a pending tip starts over.
        endTip(hwnd, state);
        Tool tool;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        tool.text = info->lpszText ? info->lpszText : L"";
        state.tools.push_back(std::move(tool));
        return TRUE;
    }
    case TTM_RELAYEVENT:
        if (const auto* msg = reinterpret_cast<const MSG*>(lParam))
            relay(hwnd, state, *msg);
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(state.tools.size());
    case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        if (!info || !info->lpszText)
            return 0;
        // The caller's buffer holds wParam characters with the terminator.
        info->lpszText[0] = 0;
        for (const Tool& tool : state.tools) {
            if (tool.hwnd == info->hwnd && tool.id == info->uId && wParam > 0) {
                const size_t count = std::min<size_t>(tool.text.size(), wParam - 1);
                std::copy_n(tool.text.begin(), count, info->lpszText);
                info->lpszText[count] = 0;
            }
        }
        return 0;
    }
    case WM_TIMER:
        onTimer(hwnd, state, static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_PAINT:
        // The tip itself is the desktop's; the control's own window stays hidden.
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

namespace platform {

void RegisterToolTipClass()
{
    // Like the system's other classes, the tooltip's takes double-clicks.
    static const bool registered = [] {
        RegisterSystemClass(kToolTipClass, {ToolTipWndProc, CS_DBLCLKS, QAccessible::ToolTip});
        return true;
    }();
    (void)registered;
}

} // namespace platform
