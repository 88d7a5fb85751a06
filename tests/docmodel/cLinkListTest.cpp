/*
 * Sets up the link-list tests: each runs against a program database with a list control of six
 * columns and a cLinkList that fills it. SetUp builds these on top of the base fixture, and
 * TearDown takes them down. Tests put rows into T_LINKS with addLink, which sends SQL past the
 * list code, and then compare the control through listRows and listKeys, which turn its rows into
 * plain strings.
 */
#include "cLinkListTest.h"

#include "app/data/ConfigTable.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/Installation.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

void LinkListDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    // When the base set-up is not ready, ctl and links stay null, so nothing below may run.
    if (!ready())
        return;
    ASSERT_EQ(gDbKind, isServer() ? 2 : 1);
    gUserName = QStringLiteral("ann");
    gUserRole = 1;

    ctl = std::make_unique<lvPwCtl>();
    ctl->resize(800, 400);
    ctl->setView(ListViewCtl::lvwReport);
    const char* const titles[] = {"Link Name", "Line No:", "PATH", "DATE", "User", "Computer Name"};
    for (const char* title : titles)
        ctl->ColumnHeaders().Add(Variant(), QString(), QString::fromLatin1(title), 1500);
    links = std::make_shared<cLinkList>();
    links->lvLinks = ctl.get();
    links->lvClm_NO = 1;
}

void LinkListDbTest::TearDown() {
    // The list goes first because it holds a bare pointer to the control that ctl owns.
    links.reset();
    ctl.reset();
    TallybookTest::TearDown();
}

void LinkListDbTest::addFolders() {
    db().execAll({"INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (1, 'Inbox')",
                  "INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (2, 'Outbox')"});
}

ado::Connection LinkListDbTest::connectAgain() const {
    return db().connect();
}

int32_t LinkListDbTest::addLink(const LinkRow& r) {
    // The order matches the column names below; the values are bound by position.
    const ado::Params values{Variant(r.folder), Variant(r.name),   Variant(r.path), r.user,
                             r.machine,         Variant(r.shared), r.headPage,      r.dateOpen};
    const QString columns =
        QStringLiteral("FOLDER_ID, NAME, PATH, UserName, MACHINE, SHARED, HeadPage, DATE_OPEN");
    if (isServer()) {
        exec(QStringLiteral("INSERT INTO T_LINKS (") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             values);
    } else {
        // Here the id is chosen by hand. Max over an empty table reads as 0, so the first row gets
        // 1; after a highest id of 7 comes 8.
        const int32_t next =
            rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt() + 1;
        ado::Params withId(1, Variant(next));
        withId.insert(withId.end(), values.begin(), values.end());
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, ") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             withId);
    }
    return rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt();
}

ListItem* LinkListDbTest::row(const QString& key) const {
    return ctl->ListItems().Find(key);
}

QStringList LinkListDbTest::listKeys(lvPwCtl& list) {
    QStringList out;
    // List items are counted from 1.
    for (int i = 1; i <= list.ListItems().Count(); ++i)
        out << list.ListItems().Item(Variant(int32_t(i)))->Key();
    return out;
}

QStringList LinkListDbTest::listRows(lvPwCtl& list) {
    QStringList out;
    for (int i = 1; i <= list.ListItems().Count(); ++i) {
        ListItem* item = list.ListItems().Item(Variant(int32_t(i)));
        QStringList cells{item->Key(), item->Text()};
        // Six columns give the text and five sub-items.
        for (int n = 1; n <= 5; ++n)
            cells << item->SubItems(n);
        cells << item->SmallIcon().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
