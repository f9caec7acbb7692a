#pragma once

// What assistive technology sees of the layer's windows. The system's window classes come with
// their accessible roles on Windows; here each class of the layer gives Qt's accessibility one:
// a dialog is a dialog named by its caption, a static text a label with its text, an icon static a
// graphic, a push button a button named by its text that can be pressed, and a static with the
// notify style that the framework has subclassed a link, named by its text, whose press does what
// a click does.

#include "platform/win32/Types.h"

#include <QAccessibleWidget>

namespace platform {

class LayerWidget;

class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(LayerWidget* widget);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Makes Qt build a WindowAccessible for every widget of a window of the layer (once).
    static void installFactory();

private:
    // The window record behind the widget; nullptr once the window is destroyed and its widget
    // waits for deletion.
    HWND hwnd() const;
    bool isLink() const;
};

} // namespace platform
