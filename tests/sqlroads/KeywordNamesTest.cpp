// A name a user gives a new list, field or custom field is refused when an
// engine reads it as SQL, on every road that makes one, before anything is
// created.
#include "RoadsDbTest.h"

#include "app/basis/clsDataObject.h"
#include "app/basis/frmBasisDesignList.h"
#include "app/basis/frm_BasisAddNewField.h"
#include "app/basis/frm_BasisAddNewList.h"
#include "app/cards/frmManageCustomFields.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ComboCtl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

namespace {

using KeywordNamesTest = RoadsDbTest;
TALLYBOOK_DB_ENGINES(KeywordNamesTest);

// Each road drives one window up to its storing step with a keyword as the name. It must leave a
// box naming the word and an unchanged state().
TEST_P(KeywordNamesTest, KeywordsAreRefusedOnEveryRoadThatMakesAName) {
    const QStringList before = state();
    struct Road {
        const char* what;
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Road roads[] = {
        {"the field dialog", "user",
         [](const QString& name) {
             // The dialog is given this local designer, so the lambda deletes the dialog before
             // the designer goes out of scope.
             DesignerDouble designer;
             // The three arguments are queued under the form's name before the dialog is
             // constructed: the designer to report to, the role and the mode.
             for (const auto& [arg, value] :
                  {std::pair{"BaseListForm", Variant(static_cast<QObject*>(&designer))},
                   std::pair{"FieldRole", Variant(QStringLiteral("info"))},
                   std::pair{"DataFormMode", Variant(QStringLiteral("addnew"))}})
                 QueueOpenArg(std::make_shared<clsOpenArgItem>(
                     clsOpenArgItem{QStringLiteral("frm_BasisAddNewField"),
                                    QString::fromLatin1(arg), value, false}));
             auto* dialog = new frm_BasisAddNewField(&designer);
             dialog->txt_field_name->setText(name);
             dialog->cb_field_type->setId(Variant(int32_t(2)));
             dialog->cmdOk->click();
             // A refused name must not reach the designer, which would otherwise hold the new
             // field in added.
             EXPECT_TRUE(designer.added.empty());
             delete dialog;
         }},
        {"a new list's table", "order",
         [](const QString& name) {
             auto* f = new frm_BasisAddNewList;
             // Both fields have ordinary names, which leaves the table name as the only keyword on
             // this road.
             ASSERT_TRUE(f->AddField(design(QStringLiteral("id"), 2, 0, 1)));
             ASSERT_TRUE(f->AddField(design(QStringLiteral("title"), 1, 20, 2)));
             f->txt_table_name->setText(name);
             f->cmdCreateList_Click();
         }},
        {"a new list's field", "current_date",
         [](const QString& name) {
             auto* f = new frm_BasisAddNewList;
             ASSERT_TRUE(f->AddField(design(QStringLiteral("id"), 2, 0, 1)));
             // AddField accepts the keyword here, so the refusal has to come from
             // cmdCreateList_Click. The same holds for the field added to an existing list below.
             ASSERT_TRUE(f->AddField(design(name, 1, 20, 2)));
             f->txt_table_name->setText(QStringLiteral("t_dates"));
             f->cmdCreateList_Click();
         }},
        {"a field added to a list", "user",
         [](const QString& name) {
             auto object = std::make_shared<clsDataObject>();
             object->Init(QStringLiteral("t_profession"), clsDataObject::modeDesign);
             QueueOpenArg(std::make_shared<clsOpenArgItem>(clsOpenArgItem{
                 QStringLiteral("frmBasisDesignList"), QStringLiteral("objDataObject"),
                 Variant(static_cast<QObject*>(object.get())), false}));
             auto* f = new frmBasisDesignList;
             ASSERT_TRUE(f->AddField(design(name, 2, 0, 0)));
             f->cmdCreateList_Click();
         }},
        {"a custom field", "current_date",
         [](const QString& name) {
             auto* f = new frmManageCustomFields;
             f->NewField();
             f->txtFieldName->setText(name);
             f->SaveField();
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        boxes().clear();
        road.make(QString::fromLatin1(road.name));
        // The boxes are joined and searched, not compared whole, because a road may say more than
        // this. For the name order the text sought is "order" is a word of the SQL language, with
        // the quotes around the word.
        EXPECT_TRUE(boxes().texts().join(u'\n').contains(
            QStringLiteral("\"%1\" is a word of the SQL language").arg(road.name)))
            << boxes().texts().join(u'\n').toStdString();
        // Windows a road left open are deleted here, so none carries over into the next road.
        closeWindows();
        // state() includes the names of all tables and the stored field designs, so a table or
        // design made before the refusal would show.
        EXPECT_EQ(state(), before);
    }
}

} // namespace
