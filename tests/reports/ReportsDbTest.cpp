/*
 * Fills the test database with the links and professions that report tests count on, and offers
 * helpers to register a report and its columns. SetUp inserts through addLink, which takes a
 * different path on each engine because only one of them is given LINK_ID by hand. Tests then call
 * addView and addColumn, whose rows are tied together by the view name.
 */
#include "ReportsDbTest.h"

#include "app/data/ConnectionGlobals.h"

void ReportsDbTest::SetUp() {
    ProgramDatabaseTest::SetUp();
    if (!ready())
        return;
    // The order matters where addLink numbers the rows itself: Minutes becomes 1 and O'Brien memo
    // 4.
    addLink(QStringLiteral("Minutes"), QDate(2008, 2, 15), 3);
    addLink(QStringLiteral("Contract"), QDate(2008, 3, 5), 3);
    addLink(QStringLiteral("Letter"), QDate(2008, 4, 10), 2);
    addLink(QStringLiteral("O'Brien memo"), QDate(2008, 3, 20), 1);
    const char* professions[] = {"Lawyer", "Teacher", "Doctor"};
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (?, ?)"),
             {Variant(int32_t(i + 1)), Variant(professions[i])});
    // Dates are bound through the same gDbKind the viewer reads.
    gDbKind = isServer() ? 2 : 1;
    boxes().clear();
}

void ReportsDbTest::addLink(const QString& name, const QDate& opened, int profession) {
    const ado::Params values{Variant(int32_t(1)), Variant(name),
                             Variant(QDateTime(opened, QTime(0, 0))), Variant(int32_t(profession))};
    const QString columns = QStringLiteral("FOLDER_ID, NAME, DATE_OPEN, profession");
    if (isServer()) {
        exec(QStringLiteral("INSERT INTO T_LINKS (") + columns +
                 QStringLiteral(") VALUES (?, ?, ?, ?)"),
             values);
        return;
    }
    // The id is the row count plus one, so the fourth link gets 3 + 1 = 4. This stays unique only
    // while no link is deleted.
    const int next = rows(QStringLiteral("SELECT Count(*) FROM T_LINKS")).value(0).toInt() + 1;
    ado::Params withId{Variant(int32_t(next))};
    withId.insert(withId.end(), values.begin(), values.end());
    exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, ") + columns +
             QStringLiteral(") VALUES (?, ?, ?, ?, ?)"),
         withId);
}

void ReportsDbTest::addView(const QString& name, const QString& sql, const QString& keyField) {
    exec(QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, view_descr_30, "
                        "view_group, view_no) VALUES (?, ?, ?, ?, 1, 1)"),
         {Variant(name), Variant(sql), Variant(keyField), Variant(name)});
}

void ReportsDbTest::addColumn(const QString& view, const QString& field, bool shown, int columnNo,
                              const QString& caption, const QString& role, int ordno) {
    // The caption fills both LabelTxt20 and ColumnCaption, the width is fixed at 1500, and an
    // empty role is stored as Null instead of an empty text.
    exec(QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, LabelTxt20, ShowInList, "
                        "ColumnNo, ColumnCaption, ColumnWidth, field_role, ORDNO) "
                        "VALUES (?, ?, ?, ?, ?, ?, 1500, ?, ?)"),
         {Variant(view), Variant(field), Variant(caption), Variant(shown),
          Variant(int32_t(columnNo)), Variant(caption),
          role.isEmpty() ? Variant::null() : Variant(role), Variant(int32_t(ordno))});
}
