#include "PaneFixture.h"

#include "app/controls/ListItem.h"
#include "app/controls/TreeCtl.h"
#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/clsIniFile.h"

#include <QLabel>
#include <QTest>
#include <QTreeWidget>

void PaneTest::SetUp() {
    LinkListDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    resetGlobals();
    // The settings the start-up reads the connection from.
    if (isServer()) {
        RegSetServerName(gSqlServerName);
        RegSetSqlDbName(gSqlDatabaseName);
        RegSetSqlUserName(gSqlUserName);
    }
    // The database is upgraded already.
    gIniFile().IniFile(DefaultIniPath());
    WriteIniValue(kIniVerifyDatabase, QStringLiteral("1"));
    programPermits = true;
}

void PaneTest::TearDown() {
    w.reset();
    resetGlobals();
    LinkListDbTest::TearDown();
}

int32_t PaneTest::addFolderRow(int32_t id, const QString& name, const Variant& father) {
    exec(QStringLiteral(
             "INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) VALUES (?, ?, ?)"),
         {Variant(id), father, Variant(name)});
    return id;
}

void PaneTest::start() {
    w = startWindow();
    w->resize(1000, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
}

NodePtr PaneTest::node(int32_t folderId) const {
    return w->TV_FOLDERS->Find(QStringLiteral("N%1").arg(folderId));
}

NodePtr PaneTest::root() const {
    return w->TV_FOLDERS->Find(QStringLiteral("R"));
}

void PaneTest::clickNode(const NodePtr& n, Qt::MouseButton button) {
    QTreeWidget* view = w->TV_FOLDERS->view();
    n->EnsureVisible();
    // Tests give their folders names of their own.
    const auto items = view->findItems(n->Text(), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1) << n->Text().toStdString();
    QTreeWidgetItem* item = items.front();
    const QRect rect = view->visualItemRect(item);
    const QPoint at(rect.left() + 40, rect.center().y());
    QTest::mouseClick(view->viewport(), button, {}, at);
}

QStringList PaneTest::paneRows() const {
    QStringList out;
    ::ListItems& rows = w->LV_LINKS->ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* item = rows.Item(Variant(int32_t(i)));
        QStringList cells{item->Key(), item->Text()};
        for (int n = 1; n <= 5; ++n)
            cells << item->SubItems(n);
        cells << item->SmallIcon().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList PaneTest::paneKeys() const {
    QStringList out;
    ::ListItems& rows = w->LV_LINKS->ListItems();
    for (int i = 1; i <= rows.Count(); ++i)
        out << rows.Item(Variant(int32_t(i)))->Key();
    return out;
}

ListItem* PaneTest::paneRow(const QString& key) const {
    return w->LV_LINKS->ListItems().Find(key);
}

QPoint PaneTest::markerPoint(ListItem* row) const {
    ListViewCtl& list = w->LV_LINKS->lvObj();
    const QRect cell = list.visualItemRect(row);
    return list.rowParts(row, cell).state.center();
}

QPoint PaneTest::labelPoint(ListItem* row) const {
    ListViewCtl& list = w->LV_LINKS->lvObj();
    const QRect cell = list.visualItemRect(row);
    return list.rowParts(row, cell).label.center();
}

void PaneTest::clickList(const QPoint& at, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(w->LV_LINKS->lvObj().viewport(), button, modifiers, at);
}

QString PaneTest::status() const {
    return w->MainStatusBarPanel2->text();
}

QString PaneTest::folderCommands() const {
    QString out;
    for (const char* name : {"Mbt_Add_FOLDER", "Mbt_Add_LINK", "Mbt_Edit_Name", "Mbt_Del_FOLDER",
                             "Mbt_ShowFoldCard", "Mbt_SCAN_IMG", "Mbt_Sys_FOLDER"})
        out += w->MenuItem(QString::fromLatin1(name))->isEnabled() ? '1' : '0';
    return out;
}
