// A value list made and checked in the field dialog on the database file
// opens with the same rows once the installation has moved to a server: the
// list's design and the table it reads are copied to a server database.
#include "ProgramDatabase.h"
#include "RoadsDbTest.h"

#include "app/basis/frm_BasisAddNewField.h"
#include "app/cards/clsList1.h"
#include "app/data/ConnectionGlobals.h"
#include "app/foundation/LangTable.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class ListMovesToServerTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        TALLYBOOK_NEED_TEST_SERVER();
        LOAD_DEFALT();
        CreateUpgradedDatabase(file, DbEngine::File, home().path(QStringLiteral("main.db")));
        CreateUpgradedDatabase(server, DbEngine::Server, QString());
        server.connect().MakeReaderRole();
        for (const EngineDatabase* db : {&file, &server})
            seed(*db);
    }

    // The table the list reads, as the move copies it: Null, empty, Hebrew,
    // negative numbers, month ends, a date kept as a month-first text.
    static void seed(const EngineDatabase& db) {
        db.exec(QStringLiteral("CREATE TABLE t_people (id int NOT NULL, firstn nvarchar(20) NULL, "
                               "lastn nvarchar(20) NULL, n int NULL, score decimal(9,2) NULL, "
                               "born datetime NULL, born_text nvarchar(20) NULL, CONSTRAINT "
                               "pk_t_people_id PRIMARY KEY (id))"));
        const auto at = [](int y, int m, int d) { return Variant::date(QDate(y, m, d), QTime()); };
        const struct {
            Variant first, last, n, score, born, bornText;
        } rows[] = {
            {Variant("Ann"), Variant("Lee"), Variant(int32_t(7)), Variant(2.5), at(2024, 1, 31),
             Variant("02/29/2024")},
            {Variant("Bob"), Variant::null(), Variant(int32_t(-7)), Variant::null(),
             at(2023, 12, 31), Variant("")},
            {Variant(QString::fromUtf8("דנה")), Variant(QString::fromUtf8("כהן")),
             Variant(int32_t(0)), Variant(-0.5), Variant::null(), Variant("12/31/99")},
            {Variant(""), Variant(""), Variant::null(), Variant(12.75), at(2024, 2, 29),
             Variant::null()},
        };
        int id = 0;
        for (const auto& r : rows)
            db.exec(QStringLiteral("INSERT INTO t_people (id, firstn, lastn, n, score, born, "
                                   "born_text) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {Variant(int32_t(++id)), r.first, r.last, r.n, r.score, r.born, r.bornText});
    }

    // The program on db as its main database.
    static void runOn(const EngineDatabase& db) {
        UseAsMainDatabase(db);
        ASSERT_TRUE(ConnectAsTheProgram());
    }

    // The list's value list as a field of t_profession keeps it: its
    // statement, key column and text column.
    static QStringList design(const EngineDatabase& db) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT sql_select, ValueField, DescrField FROM t_field_defs WHERE "
                               "[TABLE]='t_profession' AND [FIELD]='salary'"),
                db.connect(), ado::adOpenStatic, ado::adLockReadOnly);
        QStringList parts;
        for (int i = 0; !rs.Eof() && i < rs.FieldCount(); ++i)
            parts << rs.Fields(i).Value().toString();
        return parts;
    }
    static void storeDesign(const EngineDatabase& db, const QStringList& parts) {
        db.exec(QStringLiteral("UPDATE t_field_defs SET ControlType=2, sql_select=?, "
                               "ValueField=?, DescrField=? WHERE [TABLE]='t_profession' AND "
                               "[FIELD]='salary'"),
                {Variant(parts.value(0)), Variant(parts.value(1)), Variant(parts.value(2))});
    }

    // The rows the list opens with on the program's database, "key=text".
    static QStringList opened(const EngineDatabase& db) {
        const QStringList parts = design(db);
        clsList1 list;
        list.LoadList(parts.value(0), parts.value(1), parts.value(2));
        QStringList out;
        for (const clsListItem& item : list.Items())
            out << item.key + u'=' + item.Text;
        return out;
    }

    // Typed into the field dialog of a list designer, then "Ok".
    static void typeIntoFieldDialog(DesignerDouble& designer, const QString& sql) {
        auto* dialog = fieldDialogWith(designer, QStringLiteral("person"), sql);
        dialog->txt_key_field->setText(QStringLiteral("k"));
        dialog->txt_name_field->setText(QStringLiteral("t"));
        dialog->cmdOk->click();
        delete dialog;
    }

    EngineDatabase file, server;
};

TEST_F(ListMovesToServerTest, AListCheckedOnTheFileOpensWithTheSameRowsOnTheServer) {
    runOn(file);
    // Typed into the field dialog of a list designer and checked there.
    DesignerDouble designer;
    typeIntoFieldDialog(
        designer,
        QStringLiteral(
            "SELECT id AS k, firstn + ' ' + lastn & ' | ' & Len(n) & ' | ' & Nz(score, '-') & ' | "
            "' & "
            "Year(born_text) & ' | ' & IIf(n > 0, 'pos', n) & ' | ' & n Mod 3 & ' ' & n \\ 2 & ' | "
            "' "
            "& DateAdd('d', 1, born) & ' | ' & Left(born, 7) & ' | ' & CLng(score) + 1 AS t FROM "
            "t_people ORDER BY id"));
    ASSERT_EQ(designer.added.size(), 1u) << boxes().lastText().toStdString();
    const clsFieldDesign& made = *designer.added.front();
    storeDesign(file, {made.sqlselect, made.ValueField, made.DescrField});

    const QStringList onFile = opened(file);
    const QStringList expected = {
        // + joins two texts, a Null side giving Null, which & then takes as
        // an empty text; Mod and \ work on whole numbers.
        "1=Ann Lee | 1 | 2.5 | 2024 | pos | 1 3 | 2024-02-01 00:00:00 | 2024-01 | 3",
        "2= | 2 | - |  | -7 | -1 -3 | 2024-01-01 00:00:00 | 2023-12 | ",
        QString::fromUtf8("3=דנה כהן | 1 | -0.5 | 1999 | 0 | 0 0 |  |  | 1"),
        "4=  |  | 12.75 |  |  |   | 2024-03-01 00:00:00 | 2024-02 | 14",
    };
    EXPECT_EQ(onFile, expected);

    // The move: the design goes to the server's database, which the program
    // then runs on.
    storeDesign(server, design(file));
    runOn(server);
    EXPECT_EQ(opened(server), onFile);
    EXPECT_TRUE(boxes().boxes().empty()) << boxes().lastText().toStdString();
}

TEST_F(ListMovesToServerTest, WhatOnlyOneEngineReadsIsRefusedWhereTheListIsTyped) {
    const struct {
        bool onServer;
        const char* sql;
        const char* named; // the piece the reason names
    } cases[] = {
        {false, "SELECT id AS k, firstn AS t FROM t_people WHERE born < #2024/02/01#",
         "#2024/02/01#"},
        {false, "SELECT id AS k, \"Mr \" & lastn AS t FROM t_people", "\"Mr \""},
        {true, "SELECT id AS k, E'Mr ' & lastn AS t FROM t_people", "E'Mr '"},
        {true, "SELECT id AS k, $$Mr $$ & lastn AS t FROM t_people", "$$Mr $$"},
        {true, "SELECT id AS k, \"lastn\" AS t FROM t_people", "\"lastn\""},
        {true, "SELECT id AS k, n::text AS t FROM t_people", "::"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        runOn(c.onServer ? server : file);
        boxes().clear();
        DesignerDouble designer;
        typeIntoFieldDialog(designer, QString::fromUtf8(c.sql));
        EXPECT_TRUE(designer.added.empty());
        const QStringList texts = boxes().texts();
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.named))) << texts[0].toStdString();
        EXPECT_EQ(texts[1], QStringLiteral("sorry, provided sql expression not pass validation"));
    }
}

} // namespace
