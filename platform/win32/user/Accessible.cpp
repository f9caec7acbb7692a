/*
 * Describes the layer's windows to Qt's accessibility framework. Once installFactory has run, Qt
 * offers objects to createWindowAccessible, which wraps a LayerWidget that still has a window. The
 * overrides keep no copy of the window's data: they look up its record on each call, decide by
 * class name and style bits, and leave what they don't handle to QAccessibleWidget.
 */
#include "platform/win32/user/Accessible.h"

#include "platform/win32/user/Controls.h"
#include "platform/win32/user/LayerWidget.h"
#include "platform/win32/user/Window.h"

#include <QAccessibleActionInterface>

namespace {

bool isClass(HWND hwnd, LPCWSTR className)
{
    return hwnd->className == className;
}

// A window's text as the user reads it: '&' marks the next character as a mnemonic, and "&&" is one
// '&', unless the static says its text is literal.
QString readableText(HWND hwnd)
{
    QString text = QString::fromStdWString(hwnd->text);
    if (isClass(hwnd, kStaticClass) && (hwnd->style & SS_NOPREFIX))
        return text;
    QString plain;
    // Skipping the marker and then appending whatever follows it handles both forms: "&Save &&
    // Exit" reads "Save & Exit". An '&' at the very end has nothing to mark and is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

QAccessibleInterface* createWindowAccessible(const QString&, QObject* object)
{
    // Qt may offer other kinds of object here; a null result lets it go on to its other factories.
    auto* widget = dynamic_cast<platform::LayerWidget*>(object);
    if (!widget || !widget->hwnd())
        return nullptr;
    return new platform::WindowAccessible(widget);
}

} // namespace

namespace platform {

WindowAccessible::WindowAccessible(LayerWidget* widget)
    : QAccessibleWidget(widget)
{
}

HWND WindowAccessible::hwnd() const
{
    const auto* widget = static_cast<const LayerWidget*>(QAccessibleWidget::widget());
    return widget ? widget->hwnd() : nullptr;
}

void WindowAccessible::installFactory()
{
    // A static initialiser runs once, so repeated calls don't register the factory again; the
    // comma supplies a value, as installFactory returns none.
    static const bool installed = (QAccessible::installFactory(&createWindowAccessible), true);
    (void)installed;
}

bool WindowAccessible::isLink() const
{
    const HWND window = hwnd();
    return window && isClass(window, kStaticClass) && (window->style & SS_NOTIFY) && window->object;
}

QAccessible::Role WindowAccessible::role() const
{
    const HWND window = hwnd();
    if (!window)
        return QAccessible::NoRole;
    if (isClass(window, kDialogClass))
        return QAccessible::Dialog;
    if (isClass(window, kButtonClass))
        return QAccessible::Button;
    // Dialogs and buttons are settled before this lookup, so a registration can't change their
    // role; for other names a registered role comes first.
    if (const platform::SystemClass* registered = platform::FindSystemClass(window->className.c_str()))
        return registered->role;
    if (isClass(window, kStaticClass)) {
        // Tested before isLink, so an icon that also meets the link conditions is still a Graphic.
        if ((window->style & SS_TYPEMASK) == SS_ICON)
            return QAccessible::Graphic;
        return isLink() ? QAccessible::Link : QAccessible::StaticText;
    }
    return QAccessible::Client;
}

QString WindowAccessible::text(QAccessible::Text t) const
{
    const HWND window = hwnd();
    if (!window)
        return QString();
    if (t == QAccessible::Name) {
        // An icon has no text to read; the others are named by their window text.
        if (isClass(window, kStaticClass) && (window->style & SS_TYPEMASK) == SS_ICON)
            return QString();
        return readableText(window);
    }
    if (t == QAccessible::Value && isLink())
        return readableText(window);
    return QAccessibleWidget::text(t);
}

QAccessible::State WindowAccessible::state() const
{
    const HWND window = hwnd();
    QAccessible::State state = QAccessibleWidget::state();
    if (!window)
        return state;
    if (isLink())
        state.linked = true;
    // The low four bits hold the button type as a number, so they are compared whole: type 3 also
    // has bit 0 set but isn't BS_DEFPUSHBUTTON, which is 1.
    if (isClass(window, kButtonClass) && (window->style & 0x0F) == BS_DEFPUSHBUTTON)
        state.defaultButton = true;
    return state;
}

QStringList WindowAccessible::actionNames() const
{
    const HWND window = hwnd();
    if (window && (isClass(window, kButtonClass) || isLink()))
        return { QAccessibleActionInterface::pressAction() };
    return QAccessibleWidget::actionNames();
}

void WindowAccessible::doAction(const QString& actionName)
{
    const HWND window = hwnd();
    if (!window)
        return;
    if (actionName != QAccessibleActionInterface::pressAction() || !window->parent) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A press tells the parent what a click would: a push button's BN_CLICKED, a notify static's
    // STN_CLICKED.
    if (isClass(window, kButtonClass) || isLink()) {
        const WORD code = isLink() ? STN_CLICKED : BN_CLICKED;
        // The parent handles this before the call returns and may destroy the window, so nothing
        // may use the record after it.
        SendMessageW(window->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window->id), code),
                     reinterpret_cast<LPARAM>(window));
    }
}

} // namespace platform
