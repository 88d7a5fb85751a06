#pragma once

#include <QAccessibleApplication>

class QMenu;

// The program as the accessibility bus sees it: its windows, and besides
// them the pop-up menus open on their own (a right click), which would
// otherwise belong to no window a screen reader can walk to.
class PopupMenuAccessible : public QAccessibleApplication {
public:
    // Takes the program's place in the accessibility tree; once, at start.
    static void Install();

    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* child(int index) const override;

private:
    // The menus shown now that no menu bar or menu opened.
    static QList<QMenu*> openPopups();
};
