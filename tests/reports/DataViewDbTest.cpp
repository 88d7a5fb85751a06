/*
 * Stores report definitions in a fixture database, runs them through clsDataView and checks the
 * rows, headers, SQL text and message boxes that come out. A test writes a definition with addView
 * and addColumn, then Init reads it, ConfigureListView builds the headers and LoadToListView runs
 * the query with the parameters added so far. The definition therefore has to be complete before
 * Init. Failures show up as message boxes, which the tests read through boxes() and clear where an
 * earlier message could be mistaken for a new one.
 */
#include "ReportsDbTest.h"

#include "LogCatcher.h"

#include "app/cards/clsField.h"
#include "app/reports/ReportListView.h"
#include "app/reports/clsDataView.h"

namespace {

const QString kLinksView = QStringLiteral("links_by_profession");
// The worked template, with the key column in front.
const QString kLinksSql =
    QStringLiteral("SELECT LINK_ID, NAME, DATE_OPEN FROM T_LINKS WHERE LINK_ID > 0"
                   "{ AND profession = %profession}{ AND DATE_OPEN >= %from_date}");

// Gives each test the links report already stored, and helpers that turn a list view into plain
// strings for comparing.
class DataViewDbTest : public ReportsDbTest {
protected:
    void SetUp() override {
        ReportsDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here; otherwise the inserts below would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        addView(kLinksView, kLinksSql, QStringLiteral("LINK_ID"));
        // The key column is stored as hidden, so the list shows NAME and DATE_OPEN while LINK_ID
        // still supplies the row keys.
        addColumn(kLinksView, QStringLiteral("LINK_ID"), false, 0, QStringLiteral("Id"),
                  QStringLiteral("key"), 1);
        addColumn(kLinksView, QStringLiteral("NAME"), true, 1, QStringLiteral("Name"),
                  QStringLiteral("link name"), 2);
        addColumn(kLinksView, QStringLiteral("DATE_OPEN"), true, 2, QStringLiteral("Opened"),
                  QString(), 3);
    }

    // A parameter as the viewer hands it over.
    std::shared_ptr<clsSqlParam> param(const char* name, int32_t type, const Variant& value) {
        auto p = std::make_shared<clsSqlParam>();
        p->param_name = Variant(name);
        p->FieldType = type;
        p->Value = value;
        p->param_type = Variant(int32_t(3));
        // The syntax follows the engine the test is running on, which lets one test body serve
        // both kinds.
        p->syntax = isServer() ? clsSqlParam::syntaxServer : clsSqlParam::syntaxFile;
        return p;
    }

    // The texts of every row: the row's text and its sub-items, joined by "|".
    static QStringList listRows(const ReportListView& lv) {
        QStringList out;
        // Rows count from 1. The first column is the row's own text, so three headers mean
        // ItemText plus sub-items 1 and 2, as in "Letter|2|1".
        for (int r = 1; r <= lv.ItemCount(); ++r) {
            QStringList cells{lv.ItemText(r)};
            for (int n = 1; n < lv.ColumnHeaderCount(); ++n)
                cells << lv.SubItem(r, n);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Reads the first shown column only, so it yields link names just where NAME comes first.
    static QStringList names(const ReportListView& lv) {
        QStringList out;
        for (int r = 1; r <= lv.ItemCount(); ++r)
            out << lv.ItemText(r);
        return out;
    }
};

TALLYBOOK_DB_ENGINES(DataViewDbTest);

// A part in braces stays in the SQL only when its parameter has a value. Each case checks the
// rows, the finished text and the count returned, so a part that is dropped or kept wrongly shows
// up in more than one place.
TEST_P(DataViewDbTest, TheWorkedReportRunsWithItsParametersBound) {
    clsDataView view;
    view.Init(kLinksView);
    ReportListView lv;
    view.ConfigureListView(lv);
    const QDateTime march(QDate(2008, 3, 1), QTime(0, 0));
    // Null and a default Variant both count as empty. The values also come in different forms: the
    // profession as the text "3" for a whole number, the date once as text and once as a
    // QDateTime. From 1 March 2008 on, Minutes, opened on 15 February, falls out; with profession
    // 3 as well, only Contract is left.
    const struct {
        const char* what;
        Variant profession;
        Variant fromDate;
        const char* text;
        QStringList names;
    } cases[] = {
        {"both empty",
         Variant::null(),
         Variant(),
         "",
         {"Minutes", "Contract", "Letter", "O'Brien memo"}},
        {"profession only",
         Variant("3"),
         Variant::null(),
         " AND profession = ?",
         {"Minutes", "Contract"}},
        {"date only",
         Variant(),
         Variant("2008-03-01"),
         " AND DATE_OPEN >= ?",
         {"Contract", "Letter", "O'Brien memo"}},
        {"both",
         Variant("3"),
         Variant(march),
         " AND profession = ? AND DATE_OPEN >= ?",
         {"Contract"}},
    };
    for (const auto& c : cases) {
        // The same view serves all cases, so the parameters of the previous case have to go before
        // new ones are added.
        view.ClearSqlParameters();
        view.AddSqlParameter(param("profession", clsSqlParam::typeWhole, c.profession));
        view.AddSqlParameter(param("from_date", clsSqlParam::typeDate, c.fromDate));
        // The return value is the number of rows loaded. Ordering by LINK_ID makes the order of
        // names predictable, so they can be compared without sorting.
        EXPECT_EQ(view.LoadToListView(lv, QStringLiteral("LINK_ID"), QString(), QString()),
                  c.names.size())
            << c.what;
        // The text holds question marks where the values belong, which shows that they are bound
        // and not written into the SQL.
        EXPECT_EQ(view.view_sql.text, QStringLiteral("SELECT LINK_ID, NAME, DATE_OPEN FROM "
                                                     "T_LINKS WHERE LINK_ID > 0") +
                                          QString::fromUtf8(c.text))
            << c.what;
        EXPECT_EQ(names(lv), c.names) << c.what;
    }
    // The last case left Contract alone in the list. Its row key is the letter L followed by the
    // key column's value, here 2.
    EXPECT_EQ(lv.ItemKey(1), QStringLiteral("L2"));
    EXPECT_EQ(boxes().texts(), QStringList());
}

// One report text, with the file engine's functions, gives the same rows on
// either engine; one calling a function of one engine only is refused by name.
TEST_P(DataViewDbTest, TheProgramsFunctionsGiveTheSameReportOnBothEngines) {
    const QString view = QStringLiteral("dialect");
    // The aliases have to match the column names stored below, since the columns are looked up in
    // the result by name. Minutes, opened on 15-02-2008, gives MIN/2008 and 15-03-2008, and lies
    // before 20 March; O'Brien memo was opened on that very day, so the difference is 0 and it
    // reads "from". The search for 'E' ignores case: it finds the small e in three names, and
    // Contract has none.
    addView(view,
            QStringLiteral("SELECT LINK_ID, UCase(Left(NAME, 3)) & '/' & CStr(Year(DATE_OPEN)) AS "
                           "NAME, DateAdd('m', 1, DATE_OPEN) AS DATE_OPEN, "
                           "IIf(DateDiff('d', DATE_OPEN, '2008-03-20') > 0, 'before', 'from') "
                           "AS SINCE FROM T_LINKS WHERE InStr(NAME, 'E') > 0"),
            QStringLiteral("LINK_ID"));
    addColumn(view, QStringLiteral("LINK_ID"), false, 0, QStringLiteral("Id"),
              QStringLiteral("key"), 1);
    addColumn(view, QStringLiteral("NAME"), true, 1, QStringLiteral("Name"),
              QStringLiteral("link name"), 2);
    addColumn(view, QStringLiteral("DATE_OPEN"), true, 2, QStringLiteral("Month after"), QString(),
              3);
    addColumn(view, QStringLiteral("SINCE"), true, 3, QStringLiteral("Since"), QString(), 4);
    clsDataView dialect;
    dialect.Init(view);
    ReportListView lv;
    dialect.ConfigureListView(lv);
    EXPECT_EQ(dialect.LoadToListView(lv, QStringLiteral("LINK_ID"), QString(), QString()), 3);
    QStringList got = listRows(lv);
    // The load orders by LINK_ID, which puts Minutes first; sorting the joined texts gives the
    // alphabetical order of the expected list.
    got.sort();
    EXPECT_EQ(got, (QStringList{"LET/2008|10-05-2008|from", "MIN/2008|15-03-2008|before",
                                "O'B/2008|20-04-2008|from"}));
    EXPECT_EQ(boxes().texts(), QStringList());

    addView(QStringLiteral("one_engine"),
            QStringLiteral("SELECT LINK_ID, to_char(DATE_OPEN, 'YYYY') AS NAME FROM T_LINKS"),
            QStringLiteral("LINK_ID"));
    addColumn(QStringLiteral("one_engine"), QStringLiteral("NAME"), true, 1, QStringLiteral("Name"),
              QString(), 1);
    clsDataView oneEngine;
    oneEngine.Init(QStringLiteral("one_engine"));
    ReportListView other;
    oneEngine.ConfigureListView(other);
    // The refusal is expected on either engine, with no rows loaded and the function's name in the
    // message.
    EXPECT_EQ(oneEngine.LoadToListView(other, QStringLiteral("LINK_ID"), QString(), QString()), 0);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("The function to_char ")))
        << boxes().lastText().toStdString();
}

TEST_P(DataViewDbTest, TypedTextNeverLeavesItsValue) {
    // The quote at the start would close a text literal if the value were pasted into the SQL, and
    // the rest would run as a statement of its own.
    const QString hostile = QStringLiteral("'; DROP TABLE T_LINKS; --");
    // A link with exactly this name is stored, so finding it proves that the value reached the
    // query whole and unchanged.
    addLink(hostile, QDate(2008, 5, 1), 2);
    addView(QStringLiteral("by_name"),
            QStringLiteral("SELECT LINK_ID, NAME FROM T_LINKS WHERE NAME = %n"),
            QStringLiteral("LINK_ID"));
    // Here the placeholder stands inside a quoted LIKE pattern. The value O'Brien has to find
    // "O'Brien memo", so the wildcard after it must survive the replacement.
    addView(QStringLiteral("like_name"),
            QStringLiteral("SELECT LINK_ID, NAME FROM T_LINKS WHERE NAME LIKE '%n%'"),
            QStringLiteral("LINK_ID"));
    for (const char* v : {"by_name", "like_name"})
        addColumn(QString::fromLatin1(v), QStringLiteral("NAME"), true, 1, QStringLiteral("Name"),
                  QString(), 1);
    const struct {
        const char* view;
        const char* value;
        QStringList names;
    } cases[] = {
        {"by_name", "'; DROP TABLE T_LINKS; --", {"'; DROP TABLE T_LINKS; --"}},
        {"by_name", "O'Brien memo", {"O'Brien memo"}},
        {"like_name", "O'Brien", {"O'Brien memo"}},
        {"like_name", "'; DROP TABLE T_LINKS; --", {"'; DROP TABLE T_LINKS; --"}},
    };
    for (const auto& c : cases) {
        clsDataView view;
        view.Init(QString::fromLatin1(c.view));
        ReportListView lv;
        view.ConfigureListView(lv);
        view.AddSqlParameter(param("n", clsSqlParam::typeText, Variant(c.value)));
        view.LoadToListView(lv, QString(), QString(), QString());
        EXPECT_EQ(names(lv), c.names) << c.view << " " << c.value;
    }
    // Four links come from the fixture and one was added above; a dropped table would make this
    // query fail.
    EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM T_LINKS")), QStringList{"5"});
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(DataViewDbTest, ColumnsAreNumberedInTheirOrderAndFoundByRole) {
    const QString v = QStringLiteral("columns");
    addView(v, QStringLiteral("SELECT LINK_ID, NAME, profession, FOLDER_ID FROM T_LINKS"),
            QStringLiteral("LINK_ID"));
    // ColumnNo 1 shown, 2 hidden, 3 shown; FOLDER_ID shares number 3 but
    // comes later by ORDNO.
    addColumn(v, QStringLiteral("NAME"), true, 1, QStringLiteral("Name"), QStringLiteral("nm"), 1);
    addColumn(v, QStringLiteral("LINK_ID"), false, 2, QStringLiteral("Id"), QString(), 2);
    // Stored before profession on purpose of the check: insertion order would put Folder second,
    // ORDNO puts it third.
    addColumn(v, QStringLiteral("FOLDER_ID"), true, 3, QStringLiteral("Folder"),
              QStringLiteral("fld"), 4);
    addColumn(v, QStringLiteral("profession"), true, 3, QStringLiteral("Profession"),
              QStringLiteral("prof"), 3);

    clsDataView view;
    view.Init(v);
    ReportListView lv;
    view.ConfigureListView(lv);
    // The hidden LINK_ID is not counted. Positions run from 1 over the shown columns, so position
    // 2 is profession although its ColumnNo is 3, and position 4 gives a null pointer.
    EXPECT_EQ(view.ColumnCount(), 3);
    QStringList headers;
    for (int c = 1; c <= lv.ColumnHeaderCount(); ++c)
        headers << lv.ColumnHeaderText(c) + QLatin1Char('/') + lv.ColumnHeaderTag(c).toString();
    EXPECT_EQ(headers, (QStringList{"Name/nm", "Profession/prof", "Folder/fld"}));
    EXPECT_EQ(lv.ColumnHeaderWidth(1), 1500);
    EXPECT_EQ(view.ColumnField(2)->ViewField, QStringLiteral("profession"));
    EXPECT_EQ(view.ColumnField(4), nullptr);
    // The search by field name also reaches hidden columns, but it is case-sensitive: link_id
    // finds nothing.
    EXPECT_EQ(view.InputFieldObject(QStringLiteral("LINK_ID"))->ColumnNo, 2);
    EXPECT_EQ(view.InputFieldObject(QStringLiteral("link_id")), nullptr);

    EXPECT_EQ(view.LoadToListView(lv, QStringLiteral("LINK_ID"), QString(), QStringLiteral("PROP")),
              4);
    // The string list counts from 0 and the list view from 1, so value(2) here and row 3 below are
    // the same link, Letter.
    EXPECT_EQ(listRows(lv).value(2), QStringLiteral("Letter|2|1"));
    EXPECT_EQ(lv.ItemKey(3), QStringLiteral("L3"));
    EXPECT_FALSE(lv.Rows().data(lv.Rows().index(0, 0), Qt::DecorationRole).isNull());
    // A role is the tag stored with the column. "prof" leads to the second column and so to
    // Letter's profession, 2; a role that no column has gives an empty value.
    EXPECT_EQ(view.ValueByRole(lv, 3, QStringLiteral("prof")).toString(), QStringLiteral("2"));
    EXPECT_EQ(view.ValueByRole(lv, 3, QStringLiteral("nm")).toString(), QStringLiteral("Letter"));
    EXPECT_TRUE(view.ValueByRole(lv, 3, QStringLiteral("none")).isEmpty());

    // An order mask comes before the numbers, and ValueByRole reads by it.
    clsDataView masked;
    masked.Init(v);
    // The masks are set after Init, which reads the columns, and before ConfigureListView, which
    // builds the headers from them.
    masked.SetColumnOrderMask(QStringLiteral("FOLDER_ID"), Variant(int32_t(1)), 900);
    masked.SetColumnOrderMask(QStringLiteral("NAME"), Variant(int32_t(2)), 900);
    masked.SetColumnOrderMask(QStringLiteral("profession"), Variant(int32_t(3)), 900);
    // FOLDER_ID has the lowest mask. Its index is 4, its place by ORDNO with the hidden LINK_ID
    // counted, and not its place among the shown columns.
    EXPECT_EQ(masked.GetFirstInOrderColumnIndex(), 4);
    ReportListView lv2;
    masked.ConfigureListView(lv2);
    EXPECT_EQ(lv2.ColumnHeaderText(1), QStringLiteral("Folder"));
    EXPECT_EQ(lv2.ColumnHeaderWidth(1), 900);
    masked.LoadToListView(lv2, QStringLiteral("LINK_ID"), QString(), QString());
    // The same link read "Letter|2|1" without masks. The roles below still find the right cells,
    // so they follow the masked positions.
    EXPECT_EQ(listRows(lv2).value(2), QStringLiteral("1|Letter|2"));
    EXPECT_EQ(masked.ValueByRole(lv2, 3, QStringLiteral("nm")).toString(),
              QStringLiteral("Letter"));
    EXPECT_EQ(masked.ValueByRole(lv2, 3, QStringLiteral("fld")).toString(), QStringLiteral("1"));

    // Row records hold every shown column under its name.
    EXPECT_EQ(view.LoadToViewItems(QStringLiteral("LINK_ID"), QString(), QString()), 0);
    ASSERT_EQ(view.ViewItems.size(), 4U);
    // ViewItems counts from 0, so index 3 is the fourth link. The lower-case name finds NAME, so
    // this lookup ignores case, which InputFieldObject does not.
    EXPECT_EQ(view.ViewItems[3]->Value(QStringLiteral("name")).toString(),
              QStringLiteral("O'Brien memo"));
    EXPECT_EQ(view.ViewItems[3]->Count(), 3);
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_P(DataViewDbTest, ClausesAreAddedOnlyWhenGiven) {
    addView(QStringLiteral("plain"), QStringLiteral("SELECT LINK_ID, NAME FROM T_LINKS"),
            QStringLiteral("LINK_ID"));
    addColumn(QStringLiteral("plain"), QStringLiteral("NAME"), true, 1, QStringLiteral("Name"),
              QString(), 1);
    clsDataView view;
    view.Init(QStringLiteral("plain"));
    ReportListView lv;
    view.ConfigureListView(lv);
    // tail is what has to follow the stored SQL: nothing when both clauses are empty, otherwise
    // the where part before the order part, whichever of them is given.
    const struct {
        const char* orderBy;
        const char* where;
        const char* tail;
        QStringList names;
    } cases[] = {
        {"", "", "", {"Minutes", "Contract", "Letter", "O'Brien memo"}},
        {"NAME", "", " order by NAME", {"Contract", "Letter", "Minutes", "O'Brien memo"}},
        {"", "profession = 2", " where profession = 2", {"Letter"}},
        {"NAME", "profession = 3", " where profession = 3 order by NAME", {"Contract", "Minutes"}},
    };
    for (const auto& c : cases) {
        // A new catcher for each case keeps the logged statements apart, so exactly one is
        // expected per load.
        LogCatcher log(QStringLiteral("tallybook.reports.debug=true"));
        view.LoadToListView(lv, QString::fromUtf8(c.orderBy), QString::fromUtf8(c.where),
                            QString());
        QStringList shown = names(lv);
        // Without an order the engine's own order stands.
        if (!*c.orderBy)
            shown.sort();
        QStringList wanted = c.names;
        if (!*c.orderBy)
            wanted.sort();
        EXPECT_EQ(shown, wanted) << c.tail;
        const QStringList ran = log.texts(QStringLiteral("tallybook.reports"));
        ASSERT_EQ(ran.size(), 1);
        // The closing quote is part of the comparison; without it, text added after the expected
        // tail could not be told from the start of the next field.
        EXPECT_TRUE(ran[0].endsWith(QStringLiteral("FROM T_LINKS") + QString::fromUtf8(c.tail) +
                                    QLatin1Char('"')))
            << ran[0].toStdString();
    }
    // A sort column must be a column name.
    boxes().clear();
    // The whole order text is refused with one message and no rows. The count of 4 below shows
    // that the DELETE inside it did not run.
    EXPECT_EQ(
        view.LoadToListView(lv, QStringLiteral("NAME; DELETE FROM T_LINKS"), QString(), QString()),
        0);
    EXPECT_EQ(boxes().boxes().size(), 1U);
    EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM T_LINKS")), QStringList{"4"});
}

TEST_P(DataViewDbTest, BrokenDefinitionsAndResultsAreNamed) {
    // A report that is not stored.
    clsDataView missing;
    // Init itself reports a report that is not stored; the object stays usable enough for the load
    // below to report the lack of columns.
    missing.Init(QStringLiteral("nothing_here"));
    EXPECT_EQ(boxes().lastText(), QStringLiteral("view sql definitions not found in t_views"));
    ReportListView lv;
    // A column and a row put in by hand show whether a failed load touches what the list already
    // held.
    lv.AddColumnHeader(QStringLiteral("kept"), 1000);
    lv.AddItem(QStringLiteral("Lx"), QStringLiteral("kept row"));
    lv.Flush();
    const QString noColumns =
        QStringLiteral("Can't load List because \r\nno Columns confugured for for this object");
    // The lack of columns is noticed before the list is cleared, so the old row is still there.
    EXPECT_EQ(missing.LoadToListView(lv, QString(), QString(), QString()), 0);
    EXPECT_EQ(boxes().lastText(), noColumns);
    EXPECT_EQ(lv.ItemCount(), 1);

    // A stored report without columns.
    addView(QStringLiteral("bare"), QStringLiteral("SELECT LINK_ID FROM T_LINKS"),
            QStringLiteral("LINK_ID"));
    boxes().clear();
    clsDataView bare;
    bare.Init(QStringLiteral("bare"));
    // A report without columns passes Init silently; the message comes only with the load.
    EXPECT_EQ(boxes().texts(), QStringList());
    EXPECT_EQ(bare.LoadToListView(lv, QString(), QString(), QString()), 0);
    EXPECT_EQ(boxes().lastText(), noColumns);
    EXPECT_EQ(lv.ItemText(1), QStringLiteral("kept row"));

    // A column the query does not give, and a key column it does not give.
    const struct {
        // no_date leaves out a shown column and no_key leaves out the key; the message has to name
        // the one that is missing.
        const char* view;
        const char* sql;
        const char* key;
        const char* missingName;
    } cases[] = {
        {"no_date", "SELECT LINK_ID, NAME FROM T_LINKS", "LINK_ID", "DATE_OPEN"},
        {"no_key", "SELECT NAME, DATE_OPEN FROM T_LINKS", "LINK_ID", "LINK_ID"},
        {"empty_key", "SELECT NAME, DATE_OPEN FROM T_LINKS", "", ""},
    };
    for (const auto& c : cases) {
        addView(QString::fromLatin1(c.view), QString::fromLatin1(c.sql),
                QString::fromLatin1(c.key));
        addColumn(QString::fromLatin1(c.view), QStringLiteral("NAME"), true, 1,
                  QStringLiteral("Name"), QString(), 1);
        addColumn(QString::fromLatin1(c.view), QStringLiteral("DATE_OPEN"), true, 2,
                  QStringLiteral("Opened"), QString(), 2);
        clsDataView view;
        view.Init(QString::fromLatin1(c.view));
        view.ConfigureListView(lv);
        boxes().clear();
        EXPECT_EQ(view.LoadToListView(lv, QString(), QString(), QString()), 0) << c.view;
        EXPECT_EQ(boxes().lastText(),
                  QStringLiteral("Error Loading Data Fields \r\nPlease check configuration for "
                                 "field ") +
                      QString::fromLatin1(c.missingName))
            << c.view;
        // These loads leave an empty list, whereas a report without columns left the earlier row
        // in place.
        EXPECT_EQ(lv.ItemCount(), 0) << c.view;
    }

    // A repeated key ends the load; the rows before it stay.
    addView(QStringLiteral("by_profession"),
            QStringLiteral("SELECT profession, NAME FROM T_LINKS ORDER BY LINK_ID"),
            QStringLiteral("profession"));
    addColumn(QStringLiteral("by_profession"), QStringLiteral("NAME"), true, 1,
              QStringLiteral("Name"), QString(), 1);
    clsDataView repeated;
    repeated.Init(QStringLiteral("by_profession"));
    repeated.ConfigureListView(lv);
    boxes().clear();
    // Minutes and Contract both have profession 3, so the second row repeats the first one's key.
    // The load stops there and returns 0, although Minutes is already in the list; Letter is not
    // reached.
    EXPECT_EQ(repeated.LoadToListView(lv, QString(), QString(), QString()), 0);
    EXPECT_EQ(boxes().lastText(), QStringLiteral("Key is not unique in collection"));
    EXPECT_EQ(names(lv), QStringList{QStringLiteral("Minutes")});
}

// NAME and name count as the same column, so the second one brings a message and ends the reading.
// LINK_ID, third by ORDNO, is not added either, and only the column captioned "a" is left.
TEST_P(DataViewDbTest, TwoColumnsOfOneNameStopTheDefinition) {
    addView(QStringLiteral("twice"), QStringLiteral("SELECT LINK_ID, NAME FROM T_LINKS"),
            QStringLiteral("LINK_ID"));
    addColumn(QStringLiteral("twice"), QStringLiteral("NAME"), true, 1, QStringLiteral("a"),
              QString(), 1);
    addColumn(QStringLiteral("twice"), QStringLiteral("name"), true, 2, QStringLiteral("b"),
              QString(), 2);
    addColumn(QStringLiteral("twice"), QStringLiteral("LINK_ID"), true, 3, QStringLiteral("c"),
              QString(), 3);
    clsDataView view;
    view.Init(QStringLiteral("twice"));
    EXPECT_EQ(boxes().boxes().size(), 1U);
    // Asserted rather than expected, because the next line reads the first element and must not do
    // so on an empty list.
    ASSERT_EQ(view.Columns().size(), 1U);
    EXPECT_EQ(view.Columns()[0]->ColumnCaption, QStringLiteral("a"));
}

} // namespace
