/*
 * Gives the folder tests a known user and plain SQL access to the folder, link and topic tables,
 * past the code under test. Tests fill the tables here, run the folder code, then compare table
 * rows or tree nodes as string lists.
 */
#include "FolderDbTest.h"

#include "app/data/ConnectionGlobals.h"
#include "app/docmodel/WatchFolder.h"
#include "app/foundation/LangTable.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/TreeCtl.h"
#include "tests/support/ProgramDatabase.h"

void FolderDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    if (!ready())
        return;
    boxes().clear();
    gUserName = QStringLiteral("dana");
    gUserRole = 1;
    gCanAddFolders = vbTrue;
    gCanDeleteFolders = vbTrue;
}

void FolderDbTest::exec(const QStringList& statements, const ado::Params& params) {
    // A fresh connection for the call; the same params are bound to each statement in the list, so
    // statements sent together must take the same placeholders.
    ado::Connection cn = db().connect();
    for (const QString& s : statements)
        cn.Execute(s, params);
}

QStringList FolderDbTest::rows(const QString& sql) {
    return db().rows(sql);
}

void FolderDbTest::addFolder(int32_t id, const Variant& fatherId, const QString& name) {
    // An empty parent is stored as null, but 0 stays 0, so tests can tell the two top-level forms
    // apart.
    exec({QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME) "
                         "VALUES (?, ?, ?)")},
         {Variant(id), fatherId.isEmpty() ? Variant::null() : fatherId, Variant(name)});
}

void FolderDbTest::addLink(int32_t linkId, int32_t folderId, const QList<int32_t>& keyIds) {
    exec({QStringLiteral(
             "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH) VALUES (?, ?, ?, ?)")},
         {Variant(linkId), Variant(folderId), Variant(QStringLiteral("link %1").arg(linkId)),
          Variant(QStringLiteral("/docs/%1.txt").arg(linkId))});
    for (int32_t key : keyIds)
        exec({QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)")},
             {Variant(linkId), Variant(key)});
}

QStringList FolderDbTest::childTexts(TreeCtl& tree, const QString& key) {
    QStringList out;
    for (NodePtr n = tree.Node(key)->Child(); n; n = n->Next())
        out << n->Text();
    return out;
}

QStringList FolderDbTest::nodeKeys(TreeCtl& tree) {
    QStringList out;
    // Nodes are numbered from 1, hence the inclusive upper bound.
    for (int i = 1; i <= tree.Count(); ++i)
        out << tree.Node(i)->Key();
    return out;
}
