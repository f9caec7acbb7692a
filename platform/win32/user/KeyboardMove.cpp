#include "platform/win32/user/KeyboardMove.h"

#include "platform/win32/user/Window.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Takes every key and click of the application while the move runs, and the release of the key or
// button that ended it, which comes after the loop has returned.
class MoveFilter final : public QObject {
public:
    MoveFilter(QWidget* window, QEventLoop* loop)
        : m_window(window)
        , m_loop(loop)
        , m_start(window->pos())
    {
    }

    // Ends the move as Escape does: the window goes back to where it stood.
    void cancel()
    {
        if (m_finished)
            return;
        if (m_window)
            m_window->move(m_start);
        finish();
    }

    // Ends the move of a window that is being deleted, which is not touched any more.
    void windowGone()
    {
        m_window = nullptr;
        finish();
    }

    // Leaves the application once nothing that ended the move is still held down.
    void removeWhenReleased()
    {
        m_loop = nullptr;
        removeIfReleased();
        QTimer::singleShot(1000, this, [this] {
            m_releaseKey = 0;
            m_releaseButton = false;
            removeIfReleased();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // A window that goes while it is being moved (closed, its dialog ended, the program
        // ending) takes the move with it; the loop must not outlive what it moves.
        if (watched == m_window && e->type() == QEvent::Hide) {
            cancel();
            return false;
        }
        switch (e->type()) {
        case QEvent::KeyPress:
            if (!m_finished)
                onKey(static_cast<QKeyEvent*>(e)->key());
            return true;
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(e)->key() == m_releaseKey && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
                m_releaseKey = 0;
            removeIfReleased();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!m_finished) {
                m_releaseButton = true;
                finish();
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_releaseButton = false;
            removeIfReleased();
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
        }
    }

private:
    void onKey(int key)
    {
        if (!m_window) {
            finish();
            return;
        }
        switch (key) {
        case Qt::Key_Left:
            moveBy(QPoint(-platform::kKeyboardMoveStep, 0));
            break;
        case Qt::Key_Right:
            moveBy(QPoint(platform::kKeyboardMoveStep, 0));
            break;
        case Qt::Key_Up:
            moveBy(QPoint(0, -platform::kKeyboardMoveStep));
            break;
        case Qt::Key_Down:
            moveBy(QPoint(0, platform::kKeyboardMoveStep));
            break;
        case Qt::Key_Escape:
            m_window->move(m_start);
            m_releaseKey = key;
            finish();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_releaseKey = key;
            finish();
            break;
        default:
            break;
        }
    }

    // From where the window stood when the move began, so that no rounding can add up.
    void moveBy(const QPoint& step)
    {
        m_offset += step;
        m_window->move(m_start + m_offset);
    }

    void finish()
    {
        m_finished = true;
        if (m_loop)
            m_loop->quit();
    }

    void removeIfReleased()
    {
        if (m_loop || m_removed || m_releaseKey != 0 || m_releaseButton)
            return;
        m_removed = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QEventLoop* m_loop;
    QPoint m_start;
    QPoint m_offset;
    bool m_finished = false;
    bool m_removed = false;
    int m_releaseKey = 0;
    bool m_releaseButton = false;
};

} // namespace

namespace platform {

namespace {

// The move that is running, if any: one at a time, as it holds the keyboard.
QPointer<MoveFilter> g_runningMove;

} // namespace

bool PlatformMovesWindows(const QString& platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

void RunKeyboardMove(HWND hwnd)
{
    if (!IsWindow(hwnd) || !hwnd->widget || !hwnd->widget->isWindow())
        return;
    QEventLoop loop;
    // The filter belongs to the application and goes once the key or button that ended the move is
    // released (or after a second, as a key may be let go outside the program), so that neither
    // reaches a window as a command of its own.
    auto* filter = new MoveFilter(hwnd->widget, &loop);
    qApp->installEventFilter(filter);
    // A widget deleted outright sends no event of its own to the filter.
    QObject::connect(hwnd->widget, &QObject::destroyed, filter, &MoveFilter::windowGone);
    hwnd->widget->grabKeyboard();
    g_runningMove = filter;
    loop.exec();
    g_runningMove = nullptr;
    if (IsWindow(hwnd) && hwnd->widget)
        hwnd->widget->releaseKeyboard();
    filter->removeWhenReleased();
}

void EndKeyboardMove()
{
    if (g_runningMove)
        g_runningMove->cancel();
}

} // namespace platform
