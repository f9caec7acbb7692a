#pragma once

// The QWidget behind every window that the layer itself creates. It is the one place where a
// toolkit event becomes a message for the window's procedure.

#include "platform/Types.h"

#include <QWidget>

namespace platform {

// The procedure of a window class known to the layer ("Static", "Button", "#32770"), or nullptr.
WNDPROC ClassProcedure(LPCWSTR className);
// The class styles (CS_) of one of the layer's window classes.
UINT ClassStyle(LPCWSTR className);

class LayerWidget final : public QWidget {
public:
    LayerWidget(HWND hwnd, QWidget* parent);
    ~LayerWidget() override;

    HWND hwnd() const { return m_hwnd; }
    // Sets the window flags of a top-level window from its styles.
    void configureTopLevel();
    // Called when the window record goes; the widget then only waits for its deletion.
    void detach() { m_hwnd = nullptr; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void setTransientParentFromOwner();
    bool deliverMouse(QEvent* e);
    bool deliverKey(QEvent* e);

    HWND m_hwnd;
};

// Fills `out` with the message that an input event stands for; false for other events.
bool MessageFromInput(HWND hwnd, const QEvent* e, MSG* out);

} // namespace platform
