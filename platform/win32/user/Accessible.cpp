#include "platform/win32/user/Accessible.h"

#include "platform/win32/comctl/ToolTip.h"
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
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

QAccessibleInterface* createWindowAccessible(const QString&, QObject* object)
{
    auto* widget = dynamic_cast<platform::LayerWidget*>(object);
    if (!widget || !widget->hwnd())
        return nullptr;
    return new platform::WindowAccessible(widget, widget->hwnd());
}

} // namespace

namespace platform {

WindowAccessible::WindowAccessible(QWidget* widget, HWND hwnd)
    : QAccessibleWidget(widget)
    , m_hwnd(hwnd)
{
}

void WindowAccessible::installFactory()
{
    static const bool installed = (QAccessible::installFactory(&createWindowAccessible), true);
    (void)installed;
}

bool WindowAccessible::isLink() const
{
    return isClass(m_hwnd, kStaticClass) && (m_hwnd->style & SS_NOTIFY) && m_hwnd->cwnd;
}

QAccessible::Role WindowAccessible::role() const
{
    if (!IsWindow(m_hwnd))
        return QAccessible::NoRole;
    if (isClass(m_hwnd, kDialogClass))
        return QAccessible::Dialog;
    if (isClass(m_hwnd, kButtonClass))
        return QAccessible::Button;
    if (isClass(m_hwnd, kToolTipClass))
        return QAccessible::ToolTip;
    if (isClass(m_hwnd, kStaticClass)) {
        if ((m_hwnd->style & SS_TYPEMASK) == SS_ICON)
            return QAccessible::Graphic;
        return isLink() ? QAccessible::Link : QAccessible::StaticText;
    }
    return QAccessible::Client;
}

QString WindowAccessible::text(QAccessible::Text t) const
{
    if (!IsWindow(m_hwnd))
        return QString();
    if (t == QAccessible::Name) {
        // An icon has no text to read; the others are named by their window text.
        if (isClass(m_hwnd, kStaticClass) && (m_hwnd->style & SS_TYPEMASK) == SS_ICON)
            return QString();
        return readableText(m_hwnd);
    }
    if (t == QAccessible::Value && isLink())
        return readableText(m_hwnd);
    return QAccessibleWidget::text(t);
}

QAccessible::State WindowAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (!IsWindow(m_hwnd))
        return state;
    if (isLink())
        state.linked = true;
    if (isClass(m_hwnd, kButtonClass) && (m_hwnd->style & 0x0F) == BS_DEFPUSHBUTTON)
        state.defaultButton = true;
    return state;
}

QStringList WindowAccessible::actionNames() const
{
    if (IsWindow(m_hwnd) && (isClass(m_hwnd, kButtonClass) || isLink()))
        return { QAccessibleActionInterface::pressAction() };
    return QAccessibleWidget::actionNames();
}

void WindowAccessible::doAction(const QString& actionName)
{
    if (!IsWindow(m_hwnd))
        return;
    if (actionName != QAccessibleActionInterface::pressAction() || !m_hwnd->parent) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // A press tells the parent what a click would: a push button's BN_CLICKED, a notify static's
    // STN_CLICKED.
    if (isClass(m_hwnd, kButtonClass) || isLink()) {
        const WORD code = isLink() ? STN_CLICKED : BN_CLICKED;
        SendMessageW(m_hwnd->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_hwnd->id), code),
                     reinterpret_cast<LPARAM>(m_hwnd));
    }
}

} // namespace platform
