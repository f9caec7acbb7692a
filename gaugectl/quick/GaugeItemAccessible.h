#pragma once

// What assistive technology sees of a GaugeItem, as of a GaugeWidget: a read-only dial whose value
// text and description are the gauge's (accessibleValue(), accessibleDescription()), read on
// demand. Qt Quick lists an item among its parent's accessible children once the item has the
// Accessible attached object; GaugeItem makes one for itself, so that the application need write
// nothing in QML. What the application does write there wins: a name or description of its own
// is read instead of the gauge's, a role of its own instead of the dial.

#include <QAccessibleObject>
#include <QPointer>

namespace gaugectl {

class GaugeItem;

class GaugeItemAccessible : public QAccessibleObject {
public:
    explicit GaugeItemAccessible(GaugeItem* gauge);

    // Makes Qt build a GaugeItemAccessible for every GaugeItem. Safe to call more than once.
    static void installFactory();
    // Keeps track of item while it lives, so that it is attached (below) if it is in a window when
    // assistive technology starts to listen.
    static void track(GaugeItem* item);
    static void untrack(GaugeItem* item);

    // Gives item its Accessible attached object, made in the item's QML context (or, for an item
    // made without one, in one of the library's own), and returns it; null where Qt Quick's
    // Accessible type cannot be reached. The object does not follow the item's value: a gauge's
    // value is read on demand, never sent.
    static QObject* attach(GaugeItem& item);

    QWindow* window() const override;
    QRect rect() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    GaugeItem* gauge() const;
    // The application's own value of an Accessible property; invalid where there is none.
    QVariant attached(const char* property) const;
};

} // namespace gaugectl
