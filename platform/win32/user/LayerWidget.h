#pragma once

// The QWidget behind every window that the layer itself creates. Its events become messages for
// the window's procedure in the event translation (EventTranslation.h), on their way to it.

#include "platform/win32/Types.h"

#include <QWidget>

class QFont;
class QString;

namespace platform {

// The width a window needs for a title bar that Qt draws itself (on a Wayland compositor without
// server-side decorations): the title, centred, with room on either side for the icon or the
// buttons, each about as wide as the bar is tall.
int TitleBarWidthFor(const QString& title, const QFont& font, int barHeight);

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
    void fitTitleBar();

    HWND m_hwnd;
    bool m_titleBarFitted = false;
};

} // namespace platform
