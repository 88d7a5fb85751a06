/*
 * Clicks through the window that lists the managed tables and checks after each step what its rows
 * show, which message boxes appeared and what the database still holds. Tests first change the
 * metadata in t_table_defs or drop a table, then call open(), find a row by its table name and
 * click one of its three buttons. Modal windows hold up the click that opens them, so their
 * answers are queued with later() or answerQuestion() before the click. Branches on
 * db().isServer() produce the same situation with the SQL of either kind of engine.
 */
#include "DesignerFixture.h"

#include "app/basis/clsCmdListItem.h"
#include "app/basis/clsDataObject.h"
#include "app/basis/ctlButtonList.h"
#include "app/basis/frmBasisDesignList.h"
#include "app/basis/frmBasisListManage.h"
#include "app/basis/frmListDataObject.h"
#include "app/basis/frm_BasisAddNewList.h"
#include "app/foundation/F_dlgOkCancel.h"
#include "app/foundation/Module1.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListItems.h"
#include "app/widgets/ListViewCtl.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Compared whole with the label of the question, line breaks included. With t_typed for %1 the
// first line reads "You are going to delete table t_typed".
const QString kDeleteQuestion = QStringLiteral("You are going to delete table %1\r\nAll data from "
                                               "this table will be lost\r\nDo you want delete the "
                                               "table anyway ?");
// Compared letter for letter with the box text, so it has to change together with the window's
// message.
const QString kDeleted = QStringLiteral("the list was deleted successefully");

// Google Test builds a new fixture object for each test, so the recorded question starts out empty
// every time.
class ListManageTest : public DesignerTest {
protected:
    // Opening must not raise a box. Tests that later compare the full list of box texts rely on
    // starting from none.
    frmBasisListManage* open() {
        frmBasisListManage* f = frmBasisListManage::ShowManager();
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
        return f;
    }
    // The comparison is case-sensitive, so T_LINKS must be written as it is stored. An empty name
    // finds the "Add new list" row, which has no table. The shared pointer keeps the item alive
    // while its button is being clicked, even if the window drops the row meanwhile.
    static std::shared_ptr<clsCmdListItem> row(frmBasisListManage& f, const QString& table) {
        for (const auto& item : f.ctlButtonList1->ItemCollection())
            if (item->TableName == table)
                return item;
        // Null is a normal answer here: the delete tests use it to show that a row is gone.
        return nullptr;
    }
    // The captions keep the order of the collection, so comparing two results also catches rows
    // that changed places.
    static QStringList labels(frmBasisListManage& f) {
        QStringList out;
        for (const auto& item : f.ctlButtonList1->ItemCollection())
            out << item->lblCaption->text();
        return out;
    }
    // What a row's three buttons show: v visible, e enabled, per button.
    static QString buttons(const clsCmdListItem& item) {
        // Gives two characters per button in the order edit, design, delete. "v- ve v-" means that
        // all three are visible and only design is enabled. Qt reports a widget as visible only if
        // its window is shown too, so the window must be open; a missing button gives "--".
        QString out;
        for (const QAbstractButton* b :
             {item.cmdEdit.data(), item.cmdDesign.data(), item.cmdDelete.data()})
            out += QString(b && b->isVisible() ? QStringLiteral("v") : QStringLiteral("-")) +
                   (b && b->isEnabled() ? QStringLiteral("e ") : QStringLiteral("- "));
        return out.trimmed();
    }
    // The whole list as stored: its metadata rows and whether its table is there.
    QStringList stored(const QString& table) {
        // Returns the number of field rows, the number of table rows and a word for the table
        // itself: {"3", "1", "table"} for an untouched t_typed, {"0", "0", "no table"} after its
        // deletion. The name is bound as a parameter, and the table is looked up without regard to
        // case.
        return rows(QStringLiteral("SELECT COUNT(*) FROM t_field_defs WHERE [TABLE]=?"),
                    {Variant(table)}) +
               rows(QStringLiteral("SELECT COUNT(*) FROM t_table_defs WHERE [TABLE]=?"),
                    {Variant(table)}) +
               QStringList{db().tables().contains(table, Qt::CaseInsensitive)
                               ? QStringLiteral("table")
                               : QStringLiteral("no table")};
    }
    // Answers the delete question once it shows; records the text it asked.
    void answerQuestion(std::function<void(F_dlgOkCancel&)> action) {
        // Has to be called before the click on delete, because that click returns only after the
        // question is answered.
        later([this, action = std::move(action)] {
            auto* box = loaded<F_dlgOkCancel>("F_dlgOkCancel");
            // Without a question there is nothing to answer, so the failure is recorded here and
            // the action is not run.
            if (!box) {
                ADD_FAILURE() << "no question";
                return;
            }
            // Read before the action runs, since the action closes the box.
            asked = box->lblMessage->text();
            action(*box);
        });
    }
    // The database refuses to delete the table row of that list.
    void refuseTableRowDelete(const QString& table) {
        // The server needs a function and a trigger that calls it, while SQLite keeps the body in
        // the trigger. The name is pasted into the SQL text, so it must not contain a quote.
        if (db().isServer()) {
            // The function body is itself a quoted string, which is why the quotes inside it are
            // doubled. Returning OLD lets the deletion of other lists go ahead; only the named one
            // raises the exception.
            exec(QStringLiteral("CREATE FUNCTION refuse_delete() RETURNS trigger LANGUAGE plpgsql "
                                "AS 'BEGIN IF OLD.\"table\" = ''%1'' THEN RAISE EXCEPTION "
                                "''refused''; END IF; RETURN OLD; END'")
                     .arg(table));
            exec(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON t_table_defs FOR "
                                "EACH ROW EXECUTE FUNCTION refuse_delete()"));
            return;
        }
        // RAISE(ABORT) makes the delete statement fail with the text "refused", the same word the
        // server function raises, so one expected message serves both engines.
        db().execOnFile(
            QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON t_table_defs WHEN "
                           "OLD.[TABLE] = '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                .arg(table));
    }
    // Stays empty until a question has been seen, which lets a test prove that none was asked.
    QString asked;
};
TALLYBOOK_DB_ENGINES(ListManageTest);

TEST_P(ListManageTest, WithoutManagedListsOnlyTheNewListRowShowsAndOpensTheDesigner) {
    // With no table managed, the single row left is the one that belongs to no table.
    exec(QStringLiteral("UPDATE t_table_defs SET managed=0"));
    frmBasisListManage* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tallybook Basis List Management"));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    // A second call hands back the open window instead of making another.
    EXPECT_EQ(frmBasisListManage::ShowManager(), f);
    // The header's first band: the base colour less 4 in each part.
    EXPECT_EQ(f->picHeaderLabelFrame->pixmap().toImage().pixelColor(5, 0), QColor(112, 207, 244));
    EXPECT_EQ(f->lbl_Reports->text(), QStringLiteral("Tallybook Basis List Management"));
    ASSERT_EQ(f->ctlButtonList1->ItemCollection().size(), 1u);
    const auto newList = f->ctlButtonList1->ItemCollection().front();
    EXPECT_EQ(newList->lblCaption->text(), QStringLiteral("Add new list"));
    EXPECT_EQ(newList->TableName, QString());
    // Edit and delete are shown but disabled, as there is no table behind this row; design is the
    // button that starts a new list.
    EXPECT_EQ(buttons(*newList), QStringLiteral("v- ve v-"));

    newList->cmdDesign->click();
    auto* designer = loaded<frm_BasisAddNewList>("frm_BasisAddNewList");
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->isVisible());
    EXPECT_EQ(designer->parentWidget(), f);
    EXPECT_EQ(designer->frmCallForm.data(), f);
    // This designer is not modal, so click() returns while it is still open and it can be examined
    // afterwards. The designer of an existing list is modal and has to be driven from a queued
    // callback.
    EXPECT_EQ(designer->windowModality(), Qt::NonModal);
}

TEST_P(ListManageTest, EachRowFollowsItsMetadata) {
    // The metadata is changed before the window opens. After this update t_typed is expected with
    // an icon, an empty tooltip and a disabled delete button.
    exec(QStringLiteral("UPDATE t_table_defs SET allow_delete=0, table_role='7' WHERE "
                        "[TABLE]='t_typed'"));
    // The server keeps truth values as numbers: there the columns become text.
    if (db().isServer())
        for (const char* column : {"allow_edit", "allow_design"}) {
            const QString name = QLatin1String(column);
            exec(QStringLiteral("ALTER TABLE t_table_defs DROP COLUMN %1").arg(name));
            exec(QStringLiteral("ALTER TABLE t_table_defs ADD %1 nvarchar(5) NULL").arg(name));
            // Dropping the column lost its values, so every row starts again at '1' and the
            // updates below switch off single rows.
            exec(QStringLiteral("UPDATE t_table_defs SET %1='1'").arg(name));
        }
    exec(QStringLiteral("UPDATE t_table_defs SET allow_edit='0' WHERE [TABLE]='T_LINKS'"));
    exec(QStringLiteral("UPDATE t_table_defs SET allow_design='0' WHERE [TABLE]='t_file_types'"));
    // Words count as truth values too: 'yes' leaves edit enabled and 'no' disables design, which
    // gives "ve v- ve" for t_ident.
    exec(QStringLiteral("UPDATE t_table_defs SET allow_edit='yes', allow_design='no' WHERE "
                        "[TABLE]='t_ident'"));
    frmBasisListManage* f = open();
    // An empty tip means that the loop does not compare the tooltip of that row.
    struct Case {
        const char* table;
        const char* label;
        const char* buttons;
        bool icon;
        QStringList tip;
    } cases[] = {
        {"T_LINKS",
         "Document Data",
         "v- ve v-",
         true,
         {"Main document card storage", "Data edit disabled",
          "Design allowed for new fields on document card", "Delete restricted"}},
        {"t_file_types",
         "File Types",
         "ve v- v-",
         true,
         {"Holds file type extensions", "If [capture_events] flag will set true then",
          "Tallybook system will capture from system shell",
          "and manage the events of new files creation", "Edit allowed", "Delete restricted"}},
        {"T_AUTHORS", "AUTHORS", "ve ve v-", true, {}},
        {"t_profession", "profession", "ve ve ve", false, {}},
        {"t_typed", "t_typed", "ve ve v-", true, {}},
        {"t_ident", "t_ident", "ve v- ve", false, {}},
    };
    // The count is exact and includes the "Add new list" row, so another managed table in the test
    // data would change it.
    EXPECT_EQ(f->ctlButtonList1->ItemCollection().size(), 8u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const auto item = row(*f, QString::fromLatin1(c.table));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->lblCaption->text(), QString::fromLatin1(c.label));
        // The caption may differ from the table name, while LabelText carries the name itself:
        // T_LINKS appears as "Document Data".
        EXPECT_EQ(item->LabelText, QString::fromLatin1(c.table));
        EXPECT_EQ(buttons(*item), QString::fromLatin1(c.buttons));
        EXPECT_EQ(!item->Icon.isNull(), c.icon);
        if (!c.tip.isEmpty()) {
            EXPECT_EQ(item->IconToolTip, c.tip.join(QStringLiteral("\r\n")));
        }
    }
    // Split into lines so that a failure shows which line of the tooltip differs.
    EXPECT_EQ(row(*f, QStringLiteral("T_AUTHORS"))->IconToolTip.split(QStringLiteral("\r\n")),
              (QStringList{"Holds the list of document authors",
                           "The authors list used on document card panel", "Edit allowed",
                           "Delete restricted"}));
    EXPECT_EQ(row(*f, QStringLiteral("t_typed"))->IconToolTip, QString());
    // The delete buttons of different rows look alike; the accessible name tells them apart by
    // adding the table.
    EXPECT_EQ(row(*f, QStringLiteral("t_typed"))->cmdDelete->accessibleName(),
              QStringLiteral("Delete t_typed"));
}

TEST_P(ListManageTest, EditShowsTheRecordsOfTheList) {
    frmBasisListManage* f = open();
    row(*f, QStringLiteral("t_profession"))->cmdEdit->click();
    frmListDataObject* records = frmListDataObject::loaded();
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->isVisible());
    // Without a parent the records window is a top-level window of its own, not a child of the
    // manager.
    EXPECT_EQ(records->parentWidget(), nullptr);
    ASSERT_EQ(records->lvDataObjectList->ListItems().Count(), 2);
    EXPECT_EQ(records->lvDataObjectList->ListItems().Item(Variant(1))->Text(),
              QStringLiteral("Baker"));
    // Another list replaces the rows in the same window.
    row(*f, QStringLiteral("t_ident"))->cmdEdit->click();
    // The same object serves the second list, so a pointer taken from the first click stays
    // usable.
    EXPECT_EQ(frmListDataObject::loaded(), records);
    EXPECT_EQ(records->lvDataObjectList->ListItems().Item(Variant(1))->Text(),
              QStringLiteral("First"));
}

TEST_P(ListManageTest, DesignOfAListWhoseTableIsGoneOpensNothing) {
    // Only the table goes. Its metadata rows remain, so the list still has a row whose design
    // button can be clicked.
    exec(QStringLiteral("DROP TABLE t_typed"));
    frmBasisListManage* f = open();
    row(*f, QStringLiteral("t_typed"))->cmdDesign->click();
    EXPECT_EQ(boxes().texts(), QStringList{"There is no table t_typed exist in the database"});
    EXPECT_EQ(boxes().boxes().back().icon(), vbExclamation);
    EXPECT_FALSE(loaded<frmBasisDesignList>("frmBasisDesignList"));
    // The refused click leaves no arguments waiting under the designer's name.
    EXPECT_TRUE(TakeOpenArgs(QStringLiteral("frmBasisDesignList")).isEmpty());
}

TEST_P(ListManageTest, TheExistingListDesignerRenamesOnlyItsRow) {
    frmBasisListManage* f = open();
    const QStringList before = labels(*f);
    bool designed = false;
    // The designer is modal and blocks the click below, so everything about it is checked in this
    // callback. An ASSERT in here leaves only the callback, not the test.
    later([&] {
        auto* designer = loaded<frmBasisDesignList>("frmBasisDesignList");
        ASSERT_TRUE(designer);
        designed = true;
        EXPECT_NE(designer->windowModality(), Qt::NonModal);
        EXPECT_EQ(designer->parentWidget(), f);
        EXPECT_EQ(designer->frmCallForm.data(), f);
        EXPECT_EQ(designer->DataObject()->TableName, QStringLiteral("t_ident"));
        EXPECT_EQ(designer->lv_fields->ListItems().Count(), 3);
        designer->txt_list_name->setText(QStringLiteral("Numbered things"));
        designer->cmdCreateList->click();
    });
    row(*f, QStringLiteral("t_ident"))->cmdDesign->click();
    // Shows that the callback really found the designer; otherwise its checks could have been
    // skipped.
    EXPECT_TRUE(designed);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    QStringList expected = before;
    // One caption is replaced in the old list and the rest kept, so the comparison fails if any
    // other row changes or moves.
    expected[before.indexOf(QStringLiteral("t_ident"))] = QStringLiteral("Numbered things");
    EXPECT_EQ(labels(*f), expected);
}

TEST_P(ListManageTest, ACreatedListShowsItsRow) {
    frmBasisListManage* f = open();
    row(*f, QString())->cmdDesign->click();
    auto* designer = loaded<frm_BasisAddNewList>("frm_BasisAddNewList");
    ASSERT_TRUE(designer);
    ASSERT_TRUE(designer->AddField(fieldDesign("colorId", 2, 0, 1)));
    ASSERT_TRUE(designer->AddField(fieldDesign("colorName", 1, 30, 2)));
    designer->txt_list_name->setText(QStringLiteral("colors"));
    designer->cmdCreateList->click();
    EXPECT_EQ(boxes().texts(), QStringList{"the list was created successefully"});
    // The name typed was "colors", but the table is stored as t_colors; the caption keeps the
    // typed form.
    const auto colors = row(*f, QStringLiteral("t_colors"));
    ASSERT_TRUE(colors);
    EXPECT_EQ(colors->lblCaption->text(), QStringLiteral("colors"));
    EXPECT_EQ(buttons(*colors), QStringLiteral("ve ve ve"));
}

TEST_P(ListManageTest, DeleteFollowsOnlyAnOk) {
    // The cases share one window and depend on their order: Cancel and the close box leave t_typed
    // in place for the next round, while Ok removes it and so comes last.
    struct Case {
        const char* answer;
        QStringList after;
        QStringList boxes;
    } cases[] = {
        {"Cancel", {"3", "1", "table"}, {}},
        {"close box", {"3", "1", "table"}, {}},
        {"Ok", {"0", "0", "no table"}, {kDeleted}},
    };
    frmBasisListManage* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Drops the boxes of the previous round, so the comparison below sees only those of this
        // answer.
        boxes().clear();
        answerQuestion([&c](F_dlgOkCancel& box) {
            if (QLatin1String(c.answer) == QLatin1String("Ok"))
                box.cmdOk->click();
            else if (QLatin1String(c.answer) == QLatin1String("Cancel"))
                box.cmdCancel->click();
            else
                box.close();
        });
        row(*f, QStringLiteral("t_typed"))->cmdDelete->click();
        EXPECT_EQ(asked, kDeleteQuestion.arg(QStringLiteral("t_typed")));
        EXPECT_EQ(stored(QStringLiteral("t_typed")), c.after);
        EXPECT_EQ(boxes().texts(), c.boxes);
        // The last entry of the expected state also tells whether the row should remain: "no
        // table" after Ok makes the right side false, which matches a null row.
        EXPECT_EQ(row(*f, QStringLiteral("t_typed")) != nullptr, c.after.last() == "table");
    }
    // The neighbouring list keeps its field rows, table row and table.
    EXPECT_EQ(stored(QStringLiteral("t_ident")), (QStringList{"3", "1", "table"}));
}

TEST_P(ListManageTest, DeletingAListWhoseTableIsGoneRemovesItsRows) {
    // The metadata is left without its table, and the deletion must still remove the field rows
    // and the table row.
    exec(QStringLiteral("DROP TABLE t_typed"));
    frmBasisListManage* f = open();
    answerQuestion([](F_dlgOkCancel& box) { box.cmdOk->click(); });
    row(*f, QStringLiteral("t_typed"))->cmdDelete->click();
    EXPECT_EQ(stored(QStringLiteral("t_typed")), (QStringList{"0", "0", "no table"}));
    EXPECT_EQ(boxes().texts(), QStringList{kDeleted});
    EXPECT_FALSE(row(*f, QStringLiteral("t_typed")));
}

TEST_P(ListManageTest, AFailureHalfWayLeavesTheListWhole) {
    // Each case sets up an obstacle that stops the deletion and afterwards removes it. The view
    // case runs only on the server, because SQLite drops a table even while a view still refers to
    // it.
    struct Case {
        const char* name;
        bool serverOnly;
        std::function<void()> arrange;
        std::function<void()> undo;
        const char* message;
    } cases[] = {
        {"the table row refuses to go", false,
         [this] { refuseTableRowDelete(QStringLiteral("t_typed")); },
         [this] {
             // The server ties a trigger name to its table and needs the ON part; SQLite finds the
             // trigger by name alone.
             exec(db().isServer() ? QStringLiteral("DROP TRIGGER refuse_delete ON t_table_defs")
                                  : QStringLiteral("DROP TRIGGER refuse_delete"));
         },
         "refused"},
        {"a view depends on the table", true,
         [this] { exec(QStringLiteral("CREATE VIEW v_typed AS SELECT code FROM t_typed")); },
         [this] { exec(QStringLiteral("DROP VIEW v_typed")); }, "v_typed"},
    };
    frmBasisListManage* f = open();
    for (const Case& c : cases) {
        if (c.serverOnly && !db().isServer())
            continue;
        SCOPED_TRACE(c.name);
        c.arrange();
        boxes().clear();
        answerQuestion([](F_dlgOkCancel& box) { box.cmdOk->click(); });
        row(*f, QStringLiteral("t_typed"))->cmdDelete->click();
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains(QLatin1String(c.message)))
            << boxes().lastText().toStdString();
        // Field rows, table row and table are all present, so nothing of a half-done deletion
        // remains.
        EXPECT_EQ(stored(QStringLiteral("t_typed")), (QStringList{"3", "1", "table"}));
        // The records in the table survive as well, which the metadata counts alone would not
        // show.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_typed")), QStringList{"2"});
        EXPECT_TRUE(row(*f, QStringLiteral("t_typed")));
        // Takes the obstacle away so that the next case fails for its own reason.
        c.undo();
    }
}

TEST_P(ListManageTest, OneQuestionAtATime) {
    frmBasisListManage* f = open();
    // The action runs while the click on t_typed is still waiting for its answer, so the clicks
    // made here are nested inside that one.
    answerQuestion([&](F_dlgOkCancel& box) {
        // Pressed while the question about t_typed is open: both refused.
        row(*f, QStringLiteral("t_ident"))->cmdDelete->click();
        row(*f, QStringLiteral("t_profession"))->cmdDesign->click();
        EXPECT_EQ(boxes().texts(), (QStringList{"Please answer the open question first",
                                                "Please answer the open question first"}));
        EXPECT_FALSE(loaded<frmBasisDesignList>("frmBasisDesignList"));
        // The refused clicks have not changed the open question; it still asks about t_typed.
        EXPECT_EQ(box.lblMessage->text(), kDeleteQuestion.arg(QStringLiteral("t_typed")));
        // The two refusals are dropped here, so the check after the click sees only what the
        // confirmed deletion reports.
        boxes().clear();
        box.cmdOk->click();
    });
    row(*f, QStringLiteral("t_typed"))->cmdDelete->click();
    EXPECT_EQ(boxes().texts(), QStringList{kDeleted});
    EXPECT_EQ(stored(QStringLiteral("t_typed")), (QStringList{"0", "0", "no table"}));
    EXPECT_EQ(stored(QStringLiteral("t_ident")), (QStringList{"3", "1", "table"}));
    // The window no longer counts as asking once the answer has been handled.
    EXPECT_FALSE(f->IsConfirming());
}

TEST_P(ListManageTest, ClosingTheWindowDuringTheQuestionKeepsTheAnswer) {
    frmBasisListManage* f = open();
    // The window may be destroyed before the click returns. The guarded pointer then becomes null,
    // while f would dangle.
    const QPointer<frmBasisListManage> window(f);
    answerQuestion([&](F_dlgOkCancel& box) {
        f->close();
        EXPECT_FALSE(f->isVisible());
        // Closing hides the window, but it must not be unloaded while its own click handler is
        // still waiting for the answer.
        EXPECT_FALSE(IsUnloaded(f));
        box.cmdOk->click();
    });
    row(*f, QStringLiteral("t_typed"))->cmdDelete->click();
    EXPECT_EQ(stored(QStringLiteral("t_typed")), (QStringList{"0", "0", "no table"}));
    // Both endings are accepted: the object is already deleted, or it still exists but is marked
    // as unloaded.
    EXPECT_TRUE(!window || IsUnloaded(window));
    EXPECT_FALSE(frmBasisListManage::Loaded());
}

TEST_P(ListManageTest, AListNamedLikeAStatementIsRefused) {
    // The name is bound as a parameter and so stored as plain text. All the allow flags are set to
    // 1 so that the buttons of the row react to clicks.
    exec(QStringLiteral("INSERT INTO t_table_defs ([TABLE], PrimaryKeyField, DescriptionField, "
                        "table_description, Incrementation, managed, allow_edit, allow_design, "
                        "allow_delete) VALUES (?, 'id', 'name', 'hostile', 2, 1, 1, 1, 1)"),
         {Variant(QStringLiteral("t_x; DROP TABLE T_LINKS"))});
    frmBasisListManage* f = open();
    const auto hostile = row(*f, QStringLiteral("t_x; DROP TABLE T_LINKS"));
    ASSERT_TRUE(hostile);
    // A question would be a fault: it is answered OK so the test ends.
    later([this] {
        if (auto* box = loaded<F_dlgOkCancel>("F_dlgOkCancel")) {
            asked = box->lblMessage->text();
            box->cmdOk->click();
        }
    });
    hostile->cmdDelete->click();
    EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("is not valid")));
    EXPECT_TRUE(db().tables().contains(QStringLiteral("T_LINKS"), Qt::CaseInsensitive));
    // T_LINKS still has its row, so the second half of the name was not run as a statement.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_LINKS")), QStringList{"1"});
    // The refusal also leaves the metadata row of the list in place.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM t_table_defs WHERE [TABLE]=?"),
                   {Variant(QStringLiteral("t_x; DROP TABLE T_LINKS"))}),
              QStringList{"1"});
    // The design of it finds no such table.
    boxes().clear();
    // On this path too the name ends up only as text in the message.
    hostile->cmdDesign->click();
    EXPECT_EQ(boxes().texts(),
              QStringList{"There is no table t_x; DROP TABLE T_LINKS exist in the database"});
}

} // namespace
