#pragma once

#include "MenuSkinPort.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class F_MAIN;
class QAction;
class QMenu;

// The never-shown form that holds the context menus of the main window's
// link list and of the two search windows, with their captions and
// pictures. Each item hands its command to the main window, its link list
// or the search window it belongs to. The form belongs to the main window
// and is loaded the first time one of its menus is used.
class F_PopMenus : public QWidget {
    Q_OBJECT
public:
    // The loaded form of that main window; made, and its load handler run,
    // on first use.
    static F_PopMenus* Load(F_MAIN* main);
    explicit F_PopMenus(F_MAIN* main);

    // "PopMenu_LinkSpace", "PopMenu_SinglLink", "PopMenu_MultiLinks",
    // "PopMenu_FindLinkE", "PopMenu_FindLinkH" or "PopMnu_BlankMenu"; null
    // for another name.
    QMenu* Menu(const QString& name) const;
    // The six menus in the order the form declares them.
    QList<QMenu*> Menus() const { return m_menuList; }
    // An item by its control name, or null.
    QAction* Item(const QString& name) const;

    // An item that has a picture, with its key in the main window's menu
    // image list. A menu skin attaches its bitmaps from here.
    struct ItemPicture {
        QAction* item;
        QString key;
        QPixmap picture;
    };
    const std::vector<ItemPicture>& ItemPictures() const { return m_pictures; }

    // Pops the menu up at a point of the screen; its items react to either
    // button.
    void PopupMenu(const QString& name, const QPoint& globalPos);

    F_MAIN* MainWindow() const;

private:
    void Form_Load();
    void SetPopMenuIcons();
    void PopMenu_LinkSpace_Click();
    void runItem(const QString& name);

    QPointer<F_MAIN> m_main;
    QHash<QString, QMenu*> m_menus;
    QList<QMenu*> m_menuList;
    QHash<QString, QAction*> m_items;
    std::vector<ItemPicture> m_pictures;
    std::unique_ptr<MenuSkinPort> Vantrel;
};
