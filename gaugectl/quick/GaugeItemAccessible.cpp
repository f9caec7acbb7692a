#include "gaugectl/quick/GaugeItemAccessible.h"

#include "gaugectl/core/AccessibleText.h"
#include "gaugectl/quick/GaugeItemPrivate.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickWindow>

#include <set>

namespace gaugectl {

namespace {

// Qt asks under each class name of the object's meta-object chain in turn, the factories installed
// last first: this one answers for a GaugeItem, whatever its class name, before Qt Quick's own
// answers for it as a QQuickItem. It answers whether or not the item has its attached object yet:
// Qt keeps the first interface made for an object, and the attached object asks for one as it is
// made, before attach() or the QML that made it has it in hand.
QAccessibleInterface* createGaugeItemAccessible(const QString&, QObject* object)
{
    auto* gauge = qobject_cast<GaugeItem*>(object);
    return gauge ? new GaugeItemAccessible(gauge) : nullptr;
}

// The items below item that are in Qt Quick's accessible tree, in their order, looking through
// those that are not, as Qt Quick lists an item's children.
void accessibleChildren(const QQuickItem& item, QList<QQuickItem*>& children)
{
    for (QQuickItem* child : item.childItems()) {
        if (QAccessible::queryAccessibleInterface(child))
            children << child;
        else
            accessibleChildren(*child, children);
    }
}

QList<QQuickItem*> accessibleChildren(const QQuickItem& item)
{
    QList<QQuickItem*> children;
    accessibleChildren(item, children);
    return children;
}

// Item's Accessible attached object, made where context's imports name Qt Quick's type.
QObject* attachedIn(GaugeItem& item, QQmlContext* context)
{
    if (!context)
        return nullptr;
    const QQmlProperty role(&item, QStringLiteral("Accessible.role"), context);
    return role.isValid() ? role.object() : nullptr;
}

// A context that imports Qt Quick, for items made without a QML document of their own (or in one
// that does not import it); made once, kept with the application.
QQmlContext* libraryContext()
{
    static QPointer<QObject> holder;
    if (!holder) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        auto* engine = new QQmlEngine(app);
        QQmlComponent component(engine);
        component.setData("import QtQuick\nQtObject {}\n", QUrl());
        holder = component.create();
        if (!holder) {
            delete engine;
            return nullptr;
        }
        holder->setParent(engine);
    }
    return qmlContext(holder);
}

// The items alive; when assistive technology starts to listen, those in a window that have no
// attached object yet (made in C++) are given one. Never destroyed: an item may outlive the
// statics of this file.
std::set<GaugeItem*>& trackedItems()
{
    static auto* items = new std::set<GaugeItem*>;
    return *items;
}

class ActivationWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        // Over a copy, each item still alive: attaching tells Qt of a new object, whose handlers
        // might make or end items.
        const std::set<GaugeItem*> items = trackedItems();
        for (GaugeItem* item : items) {
            if (trackedItems().count(item) && item->window())
                GaugeItemAccessible::attach(*item);
        }
    }
};

} // namespace

GaugeItemAccessible::GaugeItemAccessible(GaugeItem* gauge)
    : QAccessibleObject(gauge)
{
}

void GaugeItemAccessible::installFactory()
{
    // Kept to the end, as Qt keeps it in its list of observers.
    static auto* const watch = new ActivationWatch;
    static const bool installed = (QAccessible::installFactory(&createGaugeItemAccessible),
                                   QAccessible::installActivationObserver(watch), true);
    (void)installed;
}

void GaugeItemAccessible::track(GaugeItem* item)
{
    trackedItems().insert(item);
}

void GaugeItemAccessible::untrack(GaugeItem* item)
{
    trackedItems().erase(item);
}

QObject* GaugeItemAccessible::attach(GaugeItem& item)
{
    GaugeItemPrivate& d = GaugeItemPrivate::get(item);
    if (d.accessibleAttached)
        return d.accessibleAttached;
    QObject* attached = attachedIn(item, qmlContext(&item));
    if (!attached)
        attached = attachedIn(item, libraryContext());
    if (!attached)
        return nullptr;
    // Later Qt Quick versions connect their object to an item's `value` notification and send a
    // value event on every change; a gauge's value changes with every tick, and is read on demand.
    QObject::disconnect(&item, QMetaMethod::fromSignal(&GaugeItem::valueChanged), attached, QMetaMethod());
    d.accessibleAttached = attached;
    return attached;
}

GaugeItem* GaugeItemAccessible::gauge() const
{
    return static_cast<GaugeItem*>(object());
}

QVariant GaugeItemAccessible::attached(const char* property) const
{
    const QObject* attached = GaugeItemPrivate::get(*gauge()).accessibleAttached;
    return attached ? attached->property(property) : QVariant();
}

QWindow* GaugeItemAccessible::window() const
{
    return gauge()->window();
}

QRect GaugeItemAccessible::rect() const
{
    const QQuickItem* item = gauge();
    if (!item->window())
        return {};
    const QPoint topLeft = item->window()->mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint());
    return { topLeft, item->size().toSize() };
}

QAccessibleInterface* GaugeItemAccessible::parent() const
{
    // The nearest item above that is in the tree; the window where that is its content item.
    QQuickWindow* window = gauge()->window();
    const QQuickItem* content = window ? window->contentItem() : nullptr;
    for (QQuickItem* above = gauge()->parentItem(); above; above = above->parentItem()) {
        if (above == content)
            return QAccessible::queryAccessibleInterface(window);
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(above))
            return iface;
    }
    return nullptr;
}

QAccessibleInterface* GaugeItemAccessible::child(int index) const
{
    const QList<QQuickItem*> children = accessibleChildren(*gauge());
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
}

int GaugeItemAccessible::childCount() const
{
    return static_cast<int>(accessibleChildren(*gauge()).size());
}

int GaugeItemAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    return static_cast<int>(accessibleChildren(*gauge()).indexOf(qobject_cast<QQuickItem*>(child->object())));
}

QString GaugeItemAccessible::text(QAccessible::Text t) const
{
    const GaugeModel& model = GaugeItemPrivate::get(*gauge()).model;
    switch (t) {
    case QAccessible::Name: {
        const QString name = attached("name").toString();
        return name.isEmpty() ? QStringLiteral("Gauge") : name;
    }
    case QAccessible::Value:
        return accessibleValue(model);
    case QAccessible::Description: {
        const QString description = attached("description").toString();
        return description.isEmpty() ? accessibleDescription(model) : description;
    }
    default:
        return QString();
    }
}

QAccessible::Role GaugeItemAccessible::role() const
{
    const QVariant role = attached("role");
    const int own = role.isValid() ? role.toInt() : QAccessible::NoRole;
    return own == QAccessible::NoRole ? QAccessible::Dial : static_cast<QAccessible::Role>(own);
}

QAccessible::State GaugeItemAccessible::state() const
{
    const QQuickItem* item = gauge();
    QAccessible::State state;
    state.readOnly = true;
    const QQuickWindow* window = item->window();
    if (!item->isVisible() || !window || !window->isVisible()) {
        state.invisible = true;
        state.offscreen = true;
    }
    state.focusable = item->activeFocusOnTab();
    state.focused = item->hasActiveFocus();
    return state;
}

} // namespace gaugectl
