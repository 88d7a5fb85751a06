#pragma once

#include "ProgramDatabaseTest.h"

#include "platform/ado/Connection.h"
#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TreeCtl;

// A test home with a fresh, upgraded main database on each engine (a file,
// or a database of its own on the test server) that the folder code reaches
// through the connection settings; the current user may add and delete
// folders.
class FolderDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;

    // Runs statements on the database, outside the code under test.
    void exec(const QStringList& statements, const ado::Params& params = {});
    // The rows of a query, one "a|b|c" line per row; null shows as <null>.
    QStringList rows(const QString& sql);
    // Adds a folder row; a null parent is the top level.
    void addFolder(int32_t id, const Variant& fatherId, const QString& name);
    // Adds a link row in a folder with the given topics.
    void addLink(int32_t linkId, int32_t folderId, const QList<int32_t>& keyIds = {});

    // The texts of the children of a node, in tree order.
    static QStringList childTexts(TreeCtl& tree, const QString& key);
    // The keys of every node, by index.
    static QStringList nodeKeys(TreeCtl& tree);
};
