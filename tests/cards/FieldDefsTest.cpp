/*
 * Checks how rows of t_field_defs become field objects and cached lists. Rows are written with
 * plain SQL; ReadFieldDefs turns those of one table into clsField objects, and
 * PreloadCustomFieldDefs runs the queries of the link list fields and leaves their lists in the
 * buffer that gListBuffer() returns. Refresh then reads the cached lists again. Several tests
 * compare the whole buffer, so it has to be empty when they start, and some first delete the link
 * definitions the database already carries.
 */
#include "CardsDbTest.h"

#include "app/cards/FieldDefs.h"
#include "app/cards/clsList1.h"
#include "app/cards/clsListBuffer.h"
#include "app/widgets/ComboCtl.h"

namespace {

// Gives one line per cached list: name, number of items, and loaded as -1 or 0. The last part
// tells a query that ran and found nothing ("T_LINKS.doc_author 0 -1") from a list that was never
// filled ("T_LINKS.shade 0 0").
QStringList cachedLists() {
    QStringList out;
    for (const auto& list : *gListBuffer().colGrandList())
        out << QStringLiteral("%1 %2 %3").arg(list->Name).arg(list->Count()).arg(list->loaded);
    return out;
}

class FieldDefsTest : public CardsDbTest {
protected:
    // A link custom field row: column, order, control code, field type and
    // its list query.
    void defineLinkField(const char* column, int order, int ctl, int type, const char* sql,
                         const char* key = "id", const char* text = "name") {
        // An empty query is stored as Null, which is how a list field without a query is set up;
        // sql itself must not be a null pointer. The brackets let words such as TABLE and DEFAULT
        // serve as column names. The default key and text fields fit the queries on t_colors.
        exec(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [ORDNO], [ControlType], "
                            "[fieldType], [sql_select], [ValueField], [DescrField]) "
                            "VALUES ('T_LINKS', ?, ?, ?, ?, ?, ?, ?)"),
             {Variant(column), Variant(int32_t(order)), Variant(int32_t(ctl)),
              Variant(int32_t(type)), *sql ? Variant(sql) : Variant::null(), Variant(key),
              Variant(text)});
    }
};

TEST_P(FieldDefsTest, ReadsATablesFieldsInOrderWithEveryDefinitionColumn) {
    // This row goes in first but has order number 2, and the next has 1. Reading them in the
    // reverse order of insertion shows that the order number decides. Yes/no values are written as
    // -1.
    exec(QStringLiteral(
        "INSERT INTO t_field_defs ([TABLE], [FIELD], [LENGTH], [ORDNO], [ControlType], "
        "[fieldType], [Required], [Enabled], [Default], [LabelTxt20], [LabelTxt20Rtl], "
        "[ShowInList], [ColumnNo], [ColumnCaption], [ColumnWidth], [sql_select], [ValueField], "
        "[DescrField]) VALUES ('t_orders', 'client', 30, 2, 2, 1, -1, -1, 'ACME', 'Client', "
        "'לקוח', -1, 3, 'Client name', 1800, 'SELECT id, name FROM t_clients', 'id', 'name')"));
    // Only the order is given, so the remaining definition columns show what absent values become:
    // 0 for numbers, false for flags and an empty text for strings.
    exec(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [ORDNO]) "
                        "VALUES ('t_orders', 'order_no', 1)"));

    const auto fields = ReadFieldDefs(QStringLiteral("t_orders"), false);
    ASSERT_EQ(fields.size(), 2u);
    // The references point into objects owned by fields, which has to stay alive while they are
    // used.
    const clsField& bare = *fields[0];
    EXPECT_EQ(bare.DataField, QStringLiteral("order_no"));
    EXPECT_EQ(bare.MaxLength, 0);
    EXPECT_EQ(bare.CtlType, 0);
    EXPECT_EQ(bare.Required, vbFalse);
    EXPECT_EQ(bare.LabelText, QString());
    EXPECT_EQ(bare.sqlselect, QString());

    const clsField& f = *fields[1];
    EXPECT_EQ(f.tblName, QStringLiteral("t_orders"));
    EXPECT_EQ(f.DataField, QStringLiteral("client"));
    EXPECT_EQ(f.MaxLength, 30);
    EXPECT_EQ(f.PanelOrderNo, 2);
    EXPECT_EQ(f.CtlType, 2);
    EXPECT_EQ(f.FieldType, 1);
    EXPECT_EQ(f.Required, vbTrue);
    EXPECT_EQ(f.Enabled, vbTrue);
    EXPECT_EQ(f.Default, QStringLiteral("ACME"));
    EXPECT_EQ(f.LabelText, QStringLiteral("Client"));
    EXPECT_EQ(f.LabelTextRtl, QStringLiteral("לקוח"));
    EXPECT_EQ(f.ShowInList, vbTrue);
    EXPECT_EQ(f.ColumnNo, 3);
    EXPECT_EQ(f.ColumnCaption, QStringLiteral("Client name"));
    EXPECT_EQ(f.ColumnWidth, 1800);
    EXPECT_EQ(f.sqlselect, QStringLiteral("SELECT id, name FROM t_clients"));
    EXPECT_EQ(f.ValueField, QStringLiteral("id"));
    EXPECT_EQ(f.DescrField, QStringLiteral("name"));

    // With the second argument true, LabelText is taken from the right-to-left label. Index 1 is
    // client, the second by order number.
    EXPECT_EQ(ReadFieldDefs(QStringLiteral("t_orders"), true)[1]->LabelText,
              QStringLiteral("לקוח"));
    // Pasted into the statement, this text would make the condition true for each row and return
    // fields. As a bound value it is just the name of a table that has none.
    EXPECT_TRUE(ReadFieldDefs(QStringLiteral("t_orders' OR 'a'='a"), false).empty())
        << "the table name is a value, not SQL";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(FieldDefsTest, PreloadCachesTheListsOfTheLinksListFields) {
    exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (1, 'Surveyor')"));
    exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (2, 'Architect')"));
    makeColors({"1=Red", "2=Green"});
    // Order numbers 5 to 7 put these fields behind the ones the database brings along.
    defineLinkField("colour", 5, 2, 1, "SELECT id, name FROM t_colors ORDER BY id");
    defineLinkField("shade", 6, 2, 1, "");
    // The control code decides, not the query: remark has a valid query but is a text field, so it
    // must leave no list.
    defineLinkField("remark", 7, 1, 1, "SELECT id, name FROM t_colors");

    PreloadCustomFieldDefs();
    // In ORDNO order; a list field without a query leaves an empty, unloaded
    // list; a text field leaves none.
    EXPECT_EQ(cachedLists(), QStringList({"T_LINKS.doc_author 0 -1", "T_LINKS.profession 2 -1",
                                          "T_LINKS.colour 2 -1", "T_LINKS.shade 0 0"}));
    // The lookup goes by key, not by position, and accepts the key as a number.
    EXPECT_EQ(gListBuffer()
                  .GetListObject(QStringLiteral("T_LINKS.profession"))
                  ->getText(Variant(int32_t(2))),
              QStringLiteral("Architect"));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(FieldDefsTest, PreloadWithoutLinkFieldsAddsNothing) {
    exec(QStringLiteral("DELETE FROM t_field_defs WHERE [TABLE]='T_LINKS'"));
    PreloadCustomFieldDefs();
    // The collection itself exists even when nothing was loaded; it is only empty.
    EXPECT_TRUE(gListBuffer().colGrandList()->empty());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(FieldDefsTest, AListThatFailsIsShownAndThePreloadGoesOn) {
    exec(QStringLiteral("DELETE FROM t_field_defs WHERE [TABLE]='T_LINKS'"));
    makeColors({"1=Red"});
    defineLinkField("broken", 1, 2, 1, "SELECT id, name FROM t_missing");
    defineLinkField("colour", 2, 2, 1, "SELECT id, name FROM t_colors");
    PreloadCustomFieldDefs();
    // The failed list keeps its place in the buffer, empty and marked as not loaded, and the field
    // after it still gets its one item.
    EXPECT_EQ(cachedLists(), QStringList({"T_LINKS.broken 0 0", "T_LINKS.colour 1 -1"}));
    EXPECT_FALSE(boxes().texts().isEmpty());
}

TEST_P(FieldDefsTest, ListsPreloadedTogetherHoldWhatEachLoadAloneHolds) {
    exec(QStringLiteral("DELETE FROM t_field_defs WHERE [TABLE]='T_LINKS'"));
    // Items are written as id=name, with <null> for a database Null on either side. So one row has
    // no name and another no key, and two names hold characters outside ASCII.
    makeColors({"2=Grün", "1=Red", "3=<null>", "<null>=None", "4=緑"});
    // Good and failing lists alternate, so that a failure in the middle would show if it shifted
    // results to the wrong list. In swollen, the four ids that are not Null pair up to 4 x 4 = 16
    // rows, and ten x's grow tenfold six times to 10,000,000 characters. That is 160 million in
    // all, well past 64 MB.
    const struct {
        const char* column;
        const char* sql;
        const char* key;
    } lists[] = {
        {"colour", "SELECT id, name FROM t_colors ORDER BY id", "id"},
        {"missing", "SELECT id, name FROM t_missing", "id"},
        {"unsorted", "SELECT id, name FROM t_colors", "id"},
        {"refused", "DELETE FROM t_colors", "id"},
        {"nokey", "SELECT id, name FROM t_colors", "nope"},
        {"last", "SELECT name AS id, id AS name FROM t_colors ORDER BY name DESC", "id"},
        // Sixteen texts of ten million x's, past the bound of a result.
        {"swollen",
         "SELECT a.id & b.id AS id, Replace(Replace(Replace(Replace(Replace(Replace('xxxxxxxxxx', "
         "'x', 'xxxxxxxxxx'), 'x', 'xxxxxxxxxx'), 'x', 'xxxxxxxxxx'), 'x', 'xxxxxxxxxx'), 'x', "
         "'xxxxxxxxxx'), 'x', 'xxxxxxxxxx') AS name FROM t_colors a, t_colors b WHERE a.id IS NOT "
         "NULL AND b.id IS NOT NULL",
         "id"},
    };
    // Counting up keeps the lists in the order of the table above, so together[0] is colour and
    // together.back() is swollen.
    int order = 0;
    for (const auto& l : lists)
        defineLinkField(l.column, ++order, 2, 1, l.sql, l.key);
    // Writes each cached list as one text: name, loaded, then key=text items joined by commas. A
    // Null key leaves nothing before the equals sign, as in "=None", and a Null name nothing after
    // it, as in "3=".
    const auto contents = [] {
        QStringList out;
        for (const auto& list : *gListBuffer().colGrandList()) {
            QStringList items;
            for (const clsListItem& item : list->Items())
                items << item.key + u'=' + item.Text;
            out << list->Name + QStringLiteral(" %1: ").arg(list->loaded) + items.join(u',');
        }
        return out;
    };

    PreloadCustomFieldDefs();
    const QStringList together = contents();
    const QStringList togetherBoxes = boxes().texts();
    // A wrong count has to stop the test here, since the checks below index into the list. An item
    // in the middle of a text is found with its comma, while the last one has none, so the loop
    // also tries the end of the text with the comma removed.
    ASSERT_EQ(together.size(), std::size(lists));
    // Nulls sort first in a file and last on a server.
    for (const char* item : {"1=Red", "2=Grün", "3=,", "4=緑", "=None"})
        EXPECT_TRUE(together[0].contains(QString::fromUtf8(item)) ||
                    together[0].endsWith(QString::fromUtf8(item).remove(u',')))
            << item << " in " << together[0].toStdString();
    // A list past the bound is not loaded and keeps none of its rows.
    EXPECT_EQ(together.back(), QStringLiteral("T_LINKS.swollen 0: "));
    EXPECT_TRUE(togetherBoxes.join(u' ').contains(
        QLatin1String("more than 64 MB of values, the most a statement typed for a list or report "
                      "may give. The list was not loaded")))
        << togetherBoxes.join(u'\n').toStdString();

    // Each list loaded alone, in the same order, with nothing read ahead.
    gListBuffer().colGrandList()->clear();
    boxes().clear();
    for (const auto& field : ReadFieldDefs(QStringLiteral("T_LINKS"), false)) {
        // LoadList fills the field's own list object, which is then put into the buffer by hand.
        // Going through the fields in their stored order matters, because the two texts are
        // compared position by position.
        field->LoadList(field->listName());
        gListBuffer().colGrandList()->push_back(field->objList);
    }
    EXPECT_EQ(together, contents());
    // The messages have to agree too, in wording and order, so loading together may neither hide a
    // failure nor report one twice.
    EXPECT_EQ(togetherBoxes, boxes().texts());
}

TEST_P(FieldDefsTest, TwoEditorsShareOneLoadUntilTheCacheIsRefreshed) {
    exec(QStringLiteral("DELETE FROM t_field_defs WHERE [TABLE]='T_LINKS'"));
    makeColors({"1=Red", "2=Green"});
    defineLinkField("colour", 1, 2, 1, "SELECT id, name FROM t_colors ORDER BY id");
    PreloadCustomFieldDefs();
    // Rows the database gains later are not read by the editors...
    exec(QStringLiteral("INSERT INTO t_colors (id, name) VALUES ('3', 'Violet')"));
    ComboCtl first, second;
    // The pointer is kept to show later that Refresh fills the same object again. Whoever holds
    // the list sees the new rows without asking the buffer for it.
    const auto cached = gListBuffer().GetListObject(QStringLiteral("T_LINKS.colour"));
    ASSERT_NE(cached, nullptr);
    cached->FillComboCtl(first, false);
    gListBuffer().GetListObject(QStringLiteral("T_LINKS.colour"))->FillComboCtl(second, false);
    EXPECT_EQ(comboTexts(first), QStringList({"Red", "Green"}));
    EXPECT_EQ(comboTexts(second), QStringList({"Red", "Green"}));

    // ... until the cache reads its lists again, in the same list objects.
    gListBuffer().Refresh();
    EXPECT_EQ(gListBuffer().GetListObject(QStringLiteral("T_LINKS.colour")), cached);
    // A combo holds what it was filled with, so it has to be filled again after the refresh to
    // show Violet.
    cached->FillComboCtl(first, false);
    EXPECT_EQ(comboTexts(first), QStringList({"Red", "Green", "Violet"}));

    exec(QStringLiteral("DELETE FROM t_colors WHERE id='1'"));
    // Red is already gone from the table, but a refresh under another name leaves the three cached
    // items alone. Only the matching name brings the count to 2.
    gListBuffer().Refresh(QStringLiteral("T_LINKS.other"));
    EXPECT_EQ(cached->Count(), 3) << "another name refreshes nothing";
    gListBuffer().Refresh(QStringLiteral("T_LINKS.colour"));
    EXPECT_EQ(cached->Count(), 2);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TALLYBOOK_DB_ENGINES(FieldDefsTest);

} // namespace
