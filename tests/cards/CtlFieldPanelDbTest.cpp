/*
 * Runs the field panel against the program's tables on each engine, from the field definitions
 * through the editors to the stored row. The fixture adds the people and professions that the
 * lists offer, fills a panel from the definitions and can add one link to load. Loading goes in a
 * fixed order: fields into the panel, the panel's collection into the link list, the record into
 * the fields, and then the editors. Lists land in the shared list buffer, which a second panel
 * reuses. The last test executes the INSERT that the panel builds.
 */
#include "CardsDbTest.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/FieldDefs.h"
#include "app/cards/clsList1.h"
#include "app/cards/clsListBuffer.h"
#include "app/docmodel/cLinkList.h"
#include "app/widgets/ComboCtl.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The link's custom fields as the card builds them: every field definition
// of the links, shown and open for input, on a panel that shares the
// program's list cache.
class FieldPanelDbTest : public CardsDbTest {
protected:
    void SetUp() override {
        CardsDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is checked
        // here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Dana has the lower id and is inserted first, so the order Avi, Dana expected by the
        // tests cannot come from ids or insertion.
        exec(QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (1, 'Dana')"));
        exec(QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (2, 'Avi')"));
        exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (1, 'Lawyer')"));
        exec(QStringLiteral("INSERT INTO t_profession (prof_id, prof_name) VALUES (2, 'Teacher')"));
    }

    void fillPanel(CtlFieldPanel& panel) {
        // The panel refuses a second field of the same name, so earlier fields must go before the
        // definitions are added.
        panel.ClearInputFieldCollection();
        for (const auto& field : ReadFieldDefs(QStringLiteral("T_LINKS"), false)) {
            field->Visible = vbTrue;
            field->Enabled = vbTrue;
            field->AllowUpdates = vbTrue;
            panel.AddInputField(field);
        }
        panel.PanelMode = 1;
        // The panel works on the shared collection itself: lists it loads are added there, and a
        // later panel given the same collection finds them.
        panel.setListBuffer(gListBuffer().colGrandList());
    }

    int32_t addLink(const QString& author, const QString& idNumber, int profession) {
        // The values stand in the order of the column list below; both branches rely on that
        // order.
        const ado::Params values{Variant(int32_t(1)), Variant("minutes"), Variant("/docs/m.doc"),
                                 Variant(author),     Variant(idNumber),  Variant(profession)};
        const QString columns =
            QStringLiteral("FOLDER_ID, NAME, PATH, doc_author, teudat_z, profession");
        // The server insert leaves LINK_ID out, while the file engine is given the id 1. A second
        // call within one test would therefore repeat that id on the file engine.
        if (isServer()) {
            exec(QStringLiteral("INSERT INTO T_LINKS (") + columns +
                     QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?)"),
                 values);
        } else {
            ado::Params withId(1, Variant(int32_t(1)));
            withId.insert(withId.end(), values.begin(), values.end());
            exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, ") + columns +
                     QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 withId);
        }
        // The highest id is the new row's as long as the table holds no higher one. Without a
        // result the conversion gives 0.
        return rows(QStringLiteral("SELECT Max(LINK_ID) FROM T_LINKS")).value(0).toInt();
    }

    // The panel's editor of a column.
    static QWidget* editorOf(CtlFieldPanel& panel, const char* column) {
        // The column must be among the panel's fields, since DataFieldObject returns null for an
        // unknown name.
        return panel.DataFieldObject(QString::fromLatin1(column))->Ctl;
    }
};

TEST_P(FieldPanelDbTest, ALinksCustomValuesAreShownEditedAndStoredAgain) {
    const int32_t id = addLink(QStringLiteral("Dana"), QStringLiteral("123456"), 2);
    CtlFieldPanel panel;
    fillPanel(panel);
    cLinkList links;
    // The link list is given the panel's own fields, so LoadLink writes the stored values where
    // the panel reads them. It has to run before LoadFieldPanel, which fills the editors from
    // those values.
    links.CustomFields = panel.InputFieldsCollection();
    ASSERT_TRUE(links.LoadLink(Variant(id)));
    panel.LoadFieldPanel();

    // Definition order: doc_author, teudat_z, profession.
    QStringList labels;
    // Element 0 is the template control, so the real labels start at 1.
    for (int i = 1; i < panel.txtFieldlblCount(); ++i)
        labels << panel.txtFieldlbl(i)->text();
    EXPECT_EQ(labels, (QStringList{"doc_author", "תעודת זהות", "profession"}));
    auto* author = qobject_cast<ComboCtl*>(editorOf(panel, "doc_author"));
    auto* idNumber = qobject_cast<QLineEdit*>(editorOf(panel, "teudat_z"));
    auto* profession = qobject_cast<ComboCtl*>(editorOf(panel, "profession"));
    ASSERT_TRUE(author && idNumber && profession);
    EXPECT_EQ(comboTexts(*author), (QStringList{"Avi", "Dana"}));
    EXPECT_EQ(author->ListValue(), Variant("Dana"));
    EXPECT_EQ(idNumber->text(), QStringLiteral("123456"));
    // The row holds the key 2 and the editor shows its text, whereas doc_author stores the name
    // itself.
    EXPECT_EQ(profession->ListValue(), Variant("Teacher"));

    // The user's entries go back into the same record and into the row.
    idNumber->clear();
    QTest::keyClicks(idNumber, QStringLiteral("987"));
    author->setListValue(Variant("Avi"));
    profession->setListValue(Variant("Lawyer"));
    EXPECT_TRUE(panel.Changed);
    ASSERT_TRUE(links.Validate()) << links.lastValidationErrorMessage.toStdString();
    ASSERT_TRUE(links.Save());
    // Avi is stored as text, but Lawyer goes back as its key 1, which gives "Avi|987|1".
    EXPECT_EQ(rows(QStringLiteral("SELECT doc_author, teudat_z, profession FROM T_LINKS WHERE "
                                  "LINK_ID=?"),
                   {Variant(id)}),
              QStringList{"Avi|987|1"});

    // An emptied entry stores no value.
    idNumber->clear();
    ASSERT_TRUE(links.Save());
    EXPECT_EQ(rows(QStringLiteral("SELECT teudat_z FROM T_LINKS WHERE LINK_ID=?"), {Variant(id)}),
              QStringList{"<null>"});
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(FieldPanelDbTest, AListIsReadOnceAndThenTakenFromTheCache) {
    CtlFieldPanel first;
    fillPanel(first);
    first.LoadFieldPanel();
    QStringList cached;
    // Each cached list is noted as its name and entry count. Only the two combo fields have one;
    // teudat_z is plain text.
    for (const auto& list : *gListBuffer().colGrandList())
        cached << QStringLiteral("%1 %2").arg(list->Name).arg(list->Count());
    EXPECT_EQ(cached, (QStringList{"T_LINKS.doc_author 2", "T_LINKS.profession 2"}));

    // A second card finds the lists in the cache: the table is not read again.
    exec(QStringLiteral("DELETE FROM T_AUTHORS"));
    CtlFieldPanel second;
    fillPanel(second);
    second.LoadFieldPanel();
    // T_AUTHORS is empty by now, so a fresh read would show no names at all.
    EXPECT_EQ(comboTexts(*qobject_cast<ComboCtl*>(editorOf(second, "doc_author"))),
              (QStringList{"Avi", "Dana"}));
    // The size stays at two, so the second panel added no duplicate list.
    EXPECT_EQ(gListBuffer().colGrandList()->size(), 2u);
    EXPECT_EQ(second.DataFieldObject(QStringLiteral("doc_author"))->objList,
              first.DataFieldObject(QStringLiteral("doc_author"))->objList);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(FieldPanelDbTest, AListThatFailsToLoadLeavesItsEditorEmptyAndTheRestShown) {
    // The definition must be changed before fillPanel, which reads the definitions.
    exec(QStringLiteral("UPDATE t_field_defs SET sql_select='SELECT prof_id, prof_name FROM "
                        "t_no_such_table' WHERE [TABLE]='T_LINKS' AND [FIELD]='profession'"));
    CtlFieldPanel panel;
    fillPanel(panel);
    panel.LoadFieldPanel();
    // The list's own messages: the failed query, then the failed read.
    ASSERT_FALSE(boxes().texts().isEmpty());
    // Only the first message is checked for the table name; the number and wording of later ones
    // are left open.
    EXPECT_TRUE(boxes().texts().front().contains(QStringLiteral("t_no_such_table")))
        << boxes().texts().join("\n").toStdString();
    auto* profession = qobject_cast<ComboCtl*>(editorOf(panel, "profession"));
    ASSERT_NE(profession, nullptr);
    EXPECT_EQ(profession->ListCount(), 0);
    EXPECT_EQ(comboTexts(*qobject_cast<ComboCtl*>(editorOf(panel, "doc_author"))),
              (QStringList{"Avi", "Dana"}));
    EXPECT_NE(editorOf(panel, "teudat_z"), nullptr);
}

TEST_P(FieldPanelDbTest, TheInsertItBuildsStoresTheValuesAsEntered) {
    exec(QStringLiteral("CREATE TABLE t_docs (title nvarchar(10) NULL, signed_on datetime NULL, "
                        "urgent BIT NULL, color INT NULL)"));
    CtlFieldPanel panel;
    // No editors are created here: the INSERT is built from the fields alone. A length of 0 sets
    // no limit, and "07-03-2024" is day first, so 7 March.
    const struct {
        const char* column;
        int32_t ctl, type;
        int16_t length;
        Variant value;
    } specs[] = {
        {"title", clsField::ctlText, clsField::typeString, 0, Variant("O'Neil's")},
        {"signed_on", clsField::ctlText, clsField::typeDate, 0, Variant("07-03-2024")},
        {"urgent", clsField::ctlText, clsField::typeBoolean, 0, Variant(true)},
        {"color", clsField::ctlCombo, clsField::typeInteger, 0, Variant("2")},
    };
    for (const auto& s : specs) {
        auto f = std::make_shared<clsField>();
        f->DataField = QString::fromLatin1(s.column);
        f->CtlType = s.ctl;
        f->FieldType = s.type;
        f->MaxLength = s.length;
        f->Value = s.value;
        panel.AddInputField(f);
    }
    panel.setTableName(QStringLiteral("t_docs"));
    const ado::SqlCondition insert = panel.GetSqlInsertExpression();
    // An empty condition means that the panel refused to build a statement, and there would be
    // nothing to execute.
    ASSERT_FALSE(insert.empty());
    exec(insert.text, insert.params);
    EXPECT_EQ(rows(QStringLiteral("SELECT title, urgent, color FROM t_docs")),
              QStringList{QStringLiteral("O'Neil's|True|2")});
    // The date is compared as a parameter, not read back as text, so the check does not depend on
    // how an engine's dates are formatted.
    EXPECT_EQ(rows(QStringLiteral("SELECT title FROM t_docs WHERE signed_on=?"),
                   {Variant(QDate(2024, 3, 7))}),
              QStringList{QStringLiteral("O'Neil's")});
}

// TEST_P cases run only through an instantiation; this line supplies their engines.
TALLYBOOK_DB_ENGINES(FieldPanelDbTest);

} // namespace
