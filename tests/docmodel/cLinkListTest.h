#pragma once

#include "ProgramDatabaseTest.h"

#include "app/docmodel/cLinkList.h"
#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The database engines a link-list test runs on.
using LinkDbEngine = DbEngine;

// A link row as a test writes it.
struct LinkRow {
    int32_t folder = 1;
    QString name;
    QString path;
    Variant user = Variant::null();
    Variant machine = Variant::null();
    int16_t shared = 0;
    Variant headPage = Variant::null();
    Variant dateOpen = Variant::null();
};

// A fresh, upgraded main database on each engine (the server one is skipped
// without a test server), reached by the program through its connection
// settings; a link list bound to a list control with the main window's
// columns. The user is an administrator until a test says otherwise.
class LinkListDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Adds a link row and returns its id.
    int32_t addLink(const LinkRow& row);
    // Folders 1 and 2, which new links are stored in: a link is stored only
    // in a folder that is there.
    void addFolders();
    // A connection of its own to the test's database, as another program has.
    ado::Connection connectAgain() const;

    // The rows of the list: key, text, the five sub-items and the icon, "|"
    // between them.
    QStringList listRows() const { return listRows(*ctl); }
    QStringList listKeys() const { return listKeys(*ctl); }
    static QStringList listRows(lvPwCtl& list);
    static QStringList listKeys(lvPwCtl& list);
    ListItem* row(const QString& key) const;

    std::unique_ptr<lvPwCtl> ctl;
    std::shared_ptr<cLinkList> links;
};

#define LINK_LIST_ENGINES(Suite) TALLYBOOK_DB_ENGINES(Suite)
