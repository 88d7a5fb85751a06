/*
 * Puts an object in place of Qt's accessible application that lists free-standing pop-up menus
 * after the usual children. The child methods share one numbering: Qt's own children first, then
 * the pop-ups in the order openPopups() finds them. That list is gathered anew on each call, so an
 * index holds only while the same menus stay open.
 */
#include "PopupMenuAccessible.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

QAccessibleInterface* programInterface(const QString& className, QObject* object) {
    Q_UNUSED(className);
    if (object == qApp)
        return new PopupMenuAccessible;
    // Null lets Qt go on to its other factories for every other object.
    return nullptr;
}

// A menu a menu bar or another menu opened is already reached through it.
bool openedByAMenu(const QMenu* menu) {
    for (const QObject* owner : menu->menuAction()->associatedObjects()) {
        const auto* widget = qobject_cast<const QWidget*>(owner);
        // The owner must be visible: a menu that also hangs in a hidden menu still counts as open
        // on its own.
        if (widget && widget != menu && widget->isVisible() &&
            (qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget)))
            return true;
    }
    return false;
}

} // namespace

void PopupMenuAccessible::Install() {
    QAccessible::installFactory(programInterface);
}

QList<QMenu*> PopupMenuAccessible::openPopups() {
    QList<QMenu*> popups;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(window);
            menu && menu->isVisible() && !openedByAMenu(menu))
            popups << menu;
    return popups;
}

int PopupMenuAccessible::childCount() const {
    return QAccessibleApplication::childCount() + static_cast<int>(openPopups().size());
}

int PopupMenuAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const int own = QAccessibleApplication::indexOfChild(child);
    if (own >= 0 || !child)
        return own;
    const int at = static_cast<int>(openPopups().indexOf(qobject_cast<QMenu*>(child->object())));
    return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
}

QAccessibleInterface* PopupMenuAccessible::child(int index) const {
    const int own = QAccessibleApplication::childCount();
    if (index < own)
        return QAccessibleApplication::child(index);
    const QList<QMenu*> popups = openPopups();
    // With 2 children of Qt's own and one pop-up, index 2 is the pop-up and index 3 gives null.
    return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups[index - own])
                                       : nullptr;
}
