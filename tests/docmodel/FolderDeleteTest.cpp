/*
 * Checks cFoldTree::Del on real tables: which rows go, in what order, and that a refused, failed
 * or cancelled deletion leaves the tables as they were. SetUp adds triggers that note deleted rows
 * in del_journal, so a test can compare the order of deletion through journal() and the rows left
 * through remaining(). Both give the same short texts: F with a folder id, L with a link id, K
 * with link and topic ids. The trigger SQL differs per engine, so set-up and the tests that add
 * triggers of their own branch on isServer().
 */
#include "FolderDbTest.h"

#include "app/docmodel/cFoldTree.h"
#include "app/foundation/LangTable.h"
#include "app/users/CurrentUser.h"
#include "tests/support/RaisedError.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {

// Every deletion from the three tables is written to a journal, in order.
// Triggers are the engine's own: the file's go in beside the data layer, the
// server's through it.
struct JournalTrigger {
    const char* table;
    const char* name;
    const char* entry; // the journal's text for the deleted row OLD
};

// The entries are SQL expressions over the deleted row: topic 1 of link 30 is noted as K30.1.
// remaining() builds its texts the same way, so a change of format belongs in both.
const JournalTrigger kJournal[] = {
    {"T_FOLDERS", "del_folder", "'F' || OLD.FOLDER_ID"},
    {"T_LINKS", "del_link", "'L' || OLD.LINK_ID"},
    {"T_LINK_INDEX", "del_topic", "'K' || OLD.LINK_ID || '.' || OLD.KEY_ID"},
};

class FolderDeleteTest : public FolderDbTest {
protected:
    void SetUp() override {
        FolderDbTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be tested here before any trigger is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (isServer())
            journalOnServer();
        else
            journalInFile();
    }
    // SQLite numbers n upwards as rows are added, which is what lets journal() sort by it. The
    // table comes first in the text because the triggers write into it.
    void journalInFile() {
        QString ddl = QStringLiteral("CREATE TABLE del_journal (n INTEGER PRIMARY KEY, what "
                                     "VARCHAR(40));");
        for (const JournalTrigger& t : kJournal)
            ddl += QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN INSERT INTO "
                                  "del_journal (what) VALUES (%3); END;")
                       .arg(t.name, t.table, t.entry);
        db().execOnFile(ddl);
    }
    void journalOnServer() {
        exec({QStringLiteral("CREATE TABLE del_journal (n INT IDENTITY(1,1), CONSTRAINT "
                             "pk_del_journal PRIMARY KEY (n), what VARCHAR(40))")});
        for (const JournalTrigger& t : kJournal) {
            QString entry = QString::fromLatin1(t.entry);
            // The function body is itself a quoted SQL text, so quotes inside it are doubled: 'F'
            // || OLD.FOLDER_ID goes in as ''F'' || OLD.FOLDER_ID.
            entry.replace(QLatin1Char('\''), QStringLiteral("''"));
            // The function has to exist before the trigger that names it, so the order of the two
            // statements matters.
            exec({QStringLiteral("CREATE FUNCTION %1_note() RETURNS trigger LANGUAGE plpgsql AS "
                                 "'BEGIN INSERT INTO del_journal (what) VALUES (%2); RETURN OLD; "
                                 "END'")
                      .arg(t.name, entry),
                  QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW EXECUTE "
                                 "FUNCTION %1_note()")
                      .arg(t.name, t.table)});
        }
    }
    QStringList journal() {
        return rows(QStringLiteral("SELECT what FROM del_journal ORDER BY n"));
    }
    QStringList remaining() {
        return rows(QStringLiteral("SELECT 'F' || FOLDER_ID FROM T_FOLDERS UNION ALL "
                                   "SELECT 'L' || LINK_ID FROM T_LINKS UNION ALL "
                                   "SELECT 'K' || LINK_ID || '.' || KEY_ID FROM T_LINK_INDEX"));
    }
    // 1 > 2 > 3 and 1 > 4, each with a link; 9 elsewhere.
    void addBranch() {
        addFolder(1, Variant::null(), QStringLiteral("One"));
        addFolder(2, 1, QStringLiteral("Two"));
        addFolder(3, 2, QStringLiteral("Three"));
        addFolder(4, 1, QStringLiteral("Four"));
        addFolder(9, Variant::null(), QStringLiteral("Other"));
        addLink(10, 1, {1});
        addLink(20, 2);
        addLink(30, 3, {1, 2, 3});
        // A link without topics: the journal must show L31 with no K entry before it.
        addLink(31, 3);
        addLink(40, 4, {2});
        // Link 90 carries the same topics as link 30 but lies outside the branch, so a deletion by
        // topic alone, not by link, would show in remaining().
        addLink(90, 9, {1, 2, 3});
    }
};

TALLYBOOK_DB_ENGINES(FolderDeleteTest);

// Gives null while no such window exists, so a timer can call it repeatedly until the window
// appears.
QWidget* findTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

TEST_P(FolderDeleteTest, BranchGoesDeepestFirstWithLinksAndTopics) {
    addBranch();
    // The answer is set beforehand because the box opens and closes inside Del.
    boxes().answer(vbOK);
    cFoldTree folders;
    EXPECT_TRUE(folders.Del(Variant(int32_t(1)), true));
    EXPECT_EQ(boxes().texts(), QStringList{LangText(107)});
    EXPECT_EQ(boxes().boxes().front().buttons(), vbOKCancel);
    // Folder 1 has children 2 and 4, and 2 has child 3, so the folders go 3, 2, 4, 1. Within a
    // folder a link's topics go before the link, and the links before the folder: K30.1 to K30.3,
    // L30, L31, then F3.
    EXPECT_EQ(journal(), (QStringList{"K30.1", "K30.2", "K30.3", "L30", "L31", "F3", "L20", "F2",
                                      "K40.2", "L40", "F4", "K10.1", "L10", "F1"}));
    EXPECT_EQ(remaining(), (QStringList{"F9", "L90", "K90.1", "K90.2", "K90.3"}));
}

TEST_P(FolderDeleteTest, AFailurePartWayDeletesNothingOfTheBranch) {
    addBranch();
    const QStringList before = remaining();
    // The top folder goes last, after its subfolders, links and topics.
    if (isServer()) {
        // Returning OLD lets the other folders be deleted; a null from a BEFORE row trigger would
        // silently skip the row instead.
        exec({QStringLiteral("CREATE FUNCTION refuse_one() RETURNS trigger LANGUAGE plpgsql AS "
                             "'BEGIN IF OLD.FOLDER_ID = 1 THEN RAISE EXCEPTION ''refused''; END "
                             "IF; RETURN OLD; END'"),
              QStringLiteral("CREATE TRIGGER refuse_one BEFORE DELETE ON T_FOLDERS FOR EACH ROW "
                             "EXECUTE FUNCTION refuse_one()")});
    } else {
        // ABORT undoes only the failing statement and leaves an open transaction open, so the rows
        // deleted earlier come back only if Del itself rolls back.
        db().execOnFile(
            QStringLiteral("CREATE TRIGGER refuse_one BEFORE DELETE ON T_FOLDERS WHEN "
                           "OLD.FOLDER_ID = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    cFoldTree folders;
    // The error must reach the caller with its number, not be turned into a plain false.
    EXPECT_NE(raisedBy([&] { folders.Del(Variant(int32_t(1)), false); }).number, 0);
    EXPECT_EQ(remaining(), before);
    // The triggers write the journal inside the deleting transaction, so a rollback empties it
    // too; entries left here would mean that part of the branch was committed.
    EXPECT_TRUE(journal().isEmpty());
}

TEST_P(FolderDeleteTest, RefusedOrCancelledDeletesNothing) {
    addBranch();
    const QStringList before = remaining();
    struct Case {
        const char* what;
        int16_t canDelete;
        Variant id;
        int answer; // 0: no box expected
        QStringList texts;
    };
    const std::vector<Case> cases = {
        {"no right", 0, Variant(int32_t(1)), 0, {"Current user have no rights to delete folder"}},
        {"id 0", vbTrue, Variant(int32_t(0)), 0, {}},
        {"no id", vbTrue, Variant(), 0, {}},
        {"null id", vbTrue, Variant::null(), 0, {}},
        {"empty text", vbTrue, Variant(QStringLiteral("")), 0, {}},
        {"cancelled", vbTrue, Variant(int32_t(1)), vbCancel, {LangText(107)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        gCanDeleteFolders = c.canDelete;
        // Only the cancelled case needs an answer prepared. The case without the right has 0 here
        // as well, yet its message is still expected in texts.
        if (c.answer)
            boxes().answer(c.answer);
        cFoldTree folders;
        // Confirmation is asked for in each case, so an empty list of texts shows that a missing
        // or zero id is turned away before the question.
        EXPECT_FALSE(folders.Del(c.id, true));
        EXPECT_EQ(boxes().texts(), c.texts);
        EXPECT_EQ(remaining(), before);
    }
}

// The deletion runs beside the window, which paints and answers meanwhile:
// here the top folder's row takes the engine long to delete while the user
// acts in the window. Cancel ends the statement, leaves the branch whole,
// the subfolders' links already deleted among it, and says nothing more.
TEST_P(FolderDeleteTest, TheWindowAnswersWhileADeletionRunsAndCancelKeepsTheBranch) {
    addBranch();
    const QStringList before = remaining();
    // Only folder 1 is slow. As it goes last, the rest of the branch is already deleted inside the
    // transaction when the wait begins, and the cancel has real work to undo. The file's version
    // joins a table of 1000 rows with itself three times, 1000 x 1000 x 1000 rows.
    if (isServer()) {
        exec({QStringLiteral("CREATE FUNCTION slow_one() RETURNS trigger LANGUAGE plpgsql AS "
                             "'BEGIN IF OLD.FOLDER_ID = 1 THEN PERFORM pg_sleep(60); END IF; "
                             "RETURN OLD; END'"),
              QStringLiteral("CREATE TRIGGER slow_one BEFORE DELETE ON T_FOLDERS FOR EACH ROW "
                             "EXECUTE FUNCTION slow_one()")});
    } else {
        // A count of a billion rows: minutes, unless ended.
        db().execOnFile(QStringLiteral(
            "CREATE TABLE burn AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
            "c WHERE x < 1000) SELECT x FROM c; CREATE TRIGGER slow_one BEFORE DELETE ON "
            "T_FOLDERS WHEN OLD.FOLDER_ID = 1 BEGIN SELECT count(*) FROM burn a, burn b, burn c; "
            "END;"));
    }
    bool cancelled = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* progress =
            qobject_cast<QProgressDialog*>(findTopLevel(QStringLiteral("FolderDeleteProgress")));
        // The timer keeps firing after the click, so the flag stops a second one; before the
        // window shows there is nothing to press.
        if (cancelled || !progress || !progress->isVisible())
            return;
        progress->findChild<QPushButton*>()->click();
        cancelled = true;
    });
    // Started before Del, which returns only when the deletion has ended. The timer can therefore
    // fire only if Del keeps events running, and that is what the test proves.
    user.start();
    cFoldTree folders;
    EXPECT_FALSE(folders.Del(Variant(int32_t(1)), false));
    EXPECT_TRUE(cancelled) << "the progress window showed while the deletion ran";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(remaining(), before);
    EXPECT_TRUE(journal().isEmpty());
}

TEST_P(FolderDeleteTest, WithoutConfirmationAndByTextId) {
    addBranch();
    cFoldTree folders;
    // The id may come as text. Only folder 4 goes, with its link and topic; its parent 1 is not
    // touched.
    EXPECT_TRUE(folders.Del(Variant(QStringLiteral("4")), false));
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_EQ(journal(), (QStringList{"K40.2", "L40", "F4"}));
}

TEST_P(FolderDeleteTest, ParentsInALoopAreDeletedOnce) {
    // Folder 2 is stored before its parent 3 exists, which the table accepts; the loop closes with
    // the next row.
    addFolder(2, 3, QStringLiteral("Loop a"));
    addFolder(3, 2, QStringLiteral("Loop b"));
    addFolder(4, 4, QStringLiteral("Own parent"));
    addFolder(5, 3, QStringLiteral("Below the loop"));
    addFolder(6, Variant::null(), QStringLiteral("Untouched"));
    addLink(20, 2, {7});
    addLink(30, 3);
    addLink(40, 4);
    cFoldTree folders;
    EXPECT_TRUE(folders.Del(Variant(int32_t(2)), false));
    // From 2 the walk goes to its child 3, whose children are 5 and again 2. Folder 2 is already
    // taken, so it is not entered twice: 5 goes first, then 3 with link 30, then 2 with its topic
    // and link.
    EXPECT_EQ(journal(), (QStringList{"F5", "L30", "F3", "K20.7", "L20", "F2"}));
    EXPECT_TRUE(folders.Del(Variant(int32_t(4)), false));
    EXPECT_EQ(remaining(), QStringList{"F6"});
}

} // namespace
