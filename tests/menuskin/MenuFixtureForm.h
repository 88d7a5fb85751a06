/*
 * Builds a main window with three menus on its bar, in the order mnuFile, mnuView, mnuHebrew. The
 * constructor creates them all and keeps plain pointers in public members, so a test reaches an
 * item directly. Qt's parent ownership holds the objects, so the pointers must not be used once
 * the form is gone.
 */
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// A form whose menu bar holds the kinds of items a skin meets: a plain item
// with a shortcut, a separator, a member of an item array ("mnuRecent:2"), a
// radio group, and a right-to-left menu.
class MenuFixtureForm : public QMainWindow {
public:
    explicit MenuFixtureForm(const QString& name = QStringLiteral("frmMenuFixture")) {
        setObjectName(name);
        mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
        mnuFile->setObjectName(QStringLiteral("mnuFile"));
        mnuOpen = mnuFile->addAction(QStringLiteral("&Open"));
        mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
        // Set apart from the caption, so text() stays "&Open"; the record of a converted item
        // joins the two with a tab.
        mnuOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        mnuSep = mnuFile->addSeparator();
        mnuSep->setObjectName(QStringLiteral("mnuSep"));
        mnuRecent = mnuFile->addAction(QStringLiteral("1 letter.odt"));
        mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
        mnuRecent->setProperty("Index", 2);

        mnuView = menuBar()->addMenu(QStringLiteral("&View"));
        mnuView->setObjectName(QStringLiteral("mnuView"));
        auto* group = new QActionGroup(this);
        group->setExclusive(true);
        mnuIcons = mnuView->addAction(QStringLiteral("&Icons"));
        mnuIcons->setObjectName(QStringLiteral("mnuIcons"));
        mnuDetails = mnuView->addAction(QStringLiteral("&Details"));
        mnuDetails->setObjectName(QStringLiteral("mnuDetails"));
        // Being checkable and in an exclusive group makes these radio items, recorded with
        // MFT_RADIOCHECK.
        for (QAction* a : {mnuIcons, mnuDetails}) {
            a->setCheckable(true);
            group->addAction(a);
        }

        mnuHebrew = menuBar()->addMenu(QStringLiteral("\u05e2\u05d6\u05e8\u05d4"));
        mnuHebrew->setObjectName(QStringLiteral("mnuHebrew"));
        // Set on this menu alone. Its entry on the bar is affected too: both that entry and
        // mnuAbout are recorded with MFT_RIGHTJUSTIFY.
        mnuHebrew->setLayoutDirection(Qt::RightToLeft);
        mnuAbout = mnuHebrew->addAction(QStringLiteral("\u05d0\u05d5\u05d3\u05d5\u05ea"));
        mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    }

    QMenu* mnuFile;
    QAction* mnuOpen;
    QAction* mnuSep;
    QAction* mnuRecent;
    QMenu* mnuView;
    QAction* mnuIcons;
    QAction* mnuDetails;
    QMenu* mnuHebrew;
    QAction* mnuAbout;
};
