#pragma once

// The QWidget behind every window that the layer itself creates. Its events become messages for
// the window's procedure in the event translation (EventTranslation.h), on their way to it.

#include "platform/win32/Types.h"

#include <QWidget>

namespace platform {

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
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void setTransientParentFromOwner();

    HWND m_hwnd;
};

} // namespace platform
