/*
 * Checks the functions that add, read, rename and save one folder row through a FOLDER record.
 * Tests set up rows with plain SQL, call the function, then compare its return value, the message
 * boxes shown and the stored rows. Refusals are checked on all three, since a false result alone
 * would not show that the table was left as it was. The return values differ in meaning between
 * the functions: adding gives the new id or 0, while the others give a bool that does not always
 * tell whether a row was there.
 */
#include "FolderDbTest.h"

#include "app/docmodel/T_FOLDER.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"

#include <QDate>

namespace {

class FolderStoreTest : public FolderDbTest {
protected:
    // Sorted by id so that two snapshots can be compared as lists; a parent of null shows as
    // <null> and a parent of 0 as 0.
    QStringList folderRows() {
        return rows(QStringLiteral("SELECT FOLDER_ID, FATHER_ID, FOLDER_NAME FROM T_FOLDERS "
                                   "ORDER BY FOLDER_ID"));
    }
};

TALLYBOOK_DB_ENGINES(FolderStoreTest);

TEST_P(FolderStoreTest, FirstFolderOfAnEmptyTable) {
    FOLDER folder;
    // The caller's name and date are both replaced: the row gets a generated name and today's
    // date, and the record is updated with the new id and name.
    folder.FOLDER_NAME = QStringLiteral("whatever the caller says");
    folder.DATE_OPEN = Variant(QDate(2001, 1, 1));
    EXPECT_EQ(InsertFolderRecord(folder), 1);
    EXPECT_EQ(folder.FOLDER_ID.toInt(), 1);
    EXPECT_EQ(folder.FOLDER_NAME, Variant(QStringLiteral("New Folder")));
    EXPECT_EQ(folderRows(), (QStringList{"1|<null>|New Folder"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DATE_OPEN, Description FROM T_FOLDERS")),
              (QStringList{Variant(QDate::currentDate()).toString() + "|<null>"}));
    // A deleted folder's key is not handed out again.
    exec(QStringList{QStringLiteral("DELETE FROM T_FOLDERS")});
    FOLDER next;
    next.FOLDER_NAME = QStringLiteral("again");
    // The table is empty again, yet the id is 2, so new ids cannot be taken from the highest row
    // still present.
    EXPECT_EQ(InsertFolderRecord(next), 2);
}

// The generated name is New Folder, or the same with the first free number in brackets when a
// sibling has it. With New Folder and New Folder (1) present the result is New Folder (2), in
// whichever order the rows are stored.
TEST_P(FolderStoreTest, GeneratedNamesAreUniqueAmongSiblings) {
    struct Case {
        const char* what;
        std::vector<std::pair<Variant, QString>> existing; // parent, name
        Variant parent;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"no sibling", {{Variant(int32_t(5)), "New Folder"}}, Variant(), "New Folder"},
        {"numbered after the plain name",
         {{Variant(), "New Folder"}, {Variant(), "New Folder (1)"}},
         Variant(),
         "New Folder (2)"},
        {"rows in the other order",
         {{Variant(), "New Folder (1)"}, {Variant(), "New Folder"}},
         Variant(),
         "New Folder (2)"},
        {"another parent does not count",
         {{Variant(int32_t(7)), "New Folder"}, {Variant(), "Other"}},
         Variant(int32_t(9)),
         "New Folder"},
        {"letter case does not clash", {{Variant(), "new folder"}}, Variant(), "New Folder"},
        {"null and 0 are both the top level",
         {{Variant(int32_t(0)), "New Folder"}},
         Variant::null(),
         "New Folder (1)"},
        {"empty parent is the top level",
         {{Variant::null(), "New Folder"}},
         Variant(),
         "New Folder (1)"},
    };
    // Each case's keys lie past the last case's: a deleted key is not given again.
    int32_t base = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the rows does not reset the id counter, so ids keep rising from case to case.
        exec({QStringLiteral("DELETE FROM T_FOLDERS")});
        // The parent is there (ids below the cases' own).
        if (NzDouble(c.parent) != 0)
            addFolder(c.parent.toInt(), Variant::null(), QStringLiteral("Parent"));
        // After the loop below, id is one past the last row added and so the id expected for the
        // new folder. The first case stores row 100 and expects 101; the second stores 110 and 111
        // and expects 112.
        int32_t id = base;
        base += 10;
        for (const auto& [parent, name] : c.existing)
            addFolder(id++, parent, name);
        FOLDER folder;
        folder.FATHER_ID = c.parent;
        // Any text will do, as the name is generated, but an empty one would be refused.
        folder.FOLDER_NAME = QStringLiteral("x");
        ASSERT_EQ(InsertFolderRecord(folder), id);
        EXPECT_EQ(folder.FOLDER_NAME.toString(), c.expected);
        // The parent is stored as it was given, with an empty or null one as null, even though 0
        // and null count as the same level when names are compared.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT FATHER_ID, FOLDER_NAME FROM T_FOLDERS WHERE "
                                "FOLDER_ID=") +
                 QString::number(id)),
            QStringList{(HasValue(c.parent) ? c.parent.toString() : QStringLiteral("<null>")) +
                        QStringLiteral("|") + c.expected});
    }
}

TEST_P(FolderStoreTest, RefusalsAddNothing) {
    struct Case {
        const char* what;
        int16_t canAdd;
        Variant name;
        QString message;
        int icon;
    };
    const std::vector<Case> cases = {
        {"no right", 0, QStringLiteral("a"), "Current user have no rights to add folder", 0},
        {"empty name", vbTrue, QStringLiteral(""), LangText(106), vbExclamation},
        {"null name", vbTrue, Variant::null(), LangText(106), vbExclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes().clear();
        // The right is a global that SetUp grants again before each test, so changing it here does
        // not reach other tests.
        gCanAddFolders = c.canAdd;
        FOLDER folder;
        folder.FOLDER_NAME = c.name;
        EXPECT_EQ(InsertFolderRecord(folder), 0);
        EXPECT_EQ(boxes().texts(), QStringList{c.message});
        // The missing right is told in a box without an icon, the missing name in one with an
        // exclamation mark.
        EXPECT_EQ(boxes().boxes().back().icon(), c.icon);
        EXPECT_TRUE(folderRows().isEmpty());
    }
}

// A folder is added only under a parent that is there at the write: one
// deleted by another program meanwhile would leave the new folder, and every
// link put into it, in no folder of the tree.
TEST_P(FolderStoreTest, AddUnderAParentDeletedMeanwhileSaysSoAndAddsNothing) {
    struct Case {
        const char* what;
        Variant parent;
        bool stored; // else refused with the box
    };
    // 1 Work at the top, 2 Old under it, deleted by another program.
    const Case cases[] = {
        {"a deleted parent", Variant(int32_t(2)), false},
        {"a parent never stored", Variant(int32_t(77)), false},
        {"a parent given as text", Variant(QStringLiteral("2")), false},
        {"the parent still there", Variant(int32_t(1)), true},
        {"the top level", Variant(), true},
    };
    addFolder(1, Variant::null(), QStringLiteral("Work"));
    addFolder(2, int32_t(1), QStringLiteral("Old"));
    // Deleted by plain SQL, so the code under test has no part in it and can learn of it only from
    // the table.
    exec({QStringLiteral("DELETE FROM T_FOLDERS WHERE FOLDER_ID=2")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, because the cases that succeed add a row.
        const QStringList before = folderRows();
        boxes().clear();
        FOLDER folder;
        folder.FATHER_ID = c.parent;
        folder.FOLDER_NAME = QStringLiteral("New Folder");
        const int32_t id = InsertFolderRecord(folder);
        EXPECT_EQ(id != 0, c.stored);
        if (!c.stored) {
            EXPECT_EQ(boxes().texts(), QStringList{ParentGoneText()});
            EXPECT_EQ(boxes().boxes().back().icon(), vbExclamation);
            EXPECT_EQ(folderRows(), before);
        } else {
            EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
            EXPECT_EQ(folderRows().size(), before.size() + 1);
        }
    }
    // Both new folders may be called New Folder because they have different parents, 1 and the top
    // level.
    EXPECT_EQ(rows(QStringLiteral("SELECT FATHER_ID, FOLDER_NAME FROM T_FOLDERS ORDER BY "
                                  "FOLDER_ID")),
              (QStringList{"<null>|Work", "1|New Folder", "<null>|New Folder"}));
}

TEST_P(FolderStoreTest, ReadFillsTheRecordAndAnswersTrueForAMissingRow) {
    // Parent 2 has no row of its own; reading gives back the stored number without looking the
    // parent up.
    exec({QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME, DATE_OPEN, "
                         "Description, SCAN_STORE) VALUES (4, 2, 'Tax', '2024-03-05', 'd', "
                         "'/scans')")});
    FOLDER folder;
    folder.FOLDER_ID = int32_t(4);
    ASSERT_TRUE(ReadFolderRecord(folder));
    EXPECT_EQ(folder.FATHER_ID.toInt(), 2);
    EXPECT_EQ(folder.FOLDER_NAME.toString(), QStringLiteral("Tax"));
    EXPECT_EQ(folder.DATE_OPEN.toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(folder.Description.toString(), QStringLiteral("d"));
    EXPECT_EQ(folder.SCAN_STORE.toString(), QStringLiteral("/scans"));

    FOLDER missing;
    missing.FOLDER_ID = int32_t(99);
    missing.FOLDER_NAME = QStringLiteral("kept");
    // True does not prove that the row exists. A missing row leaves the record as it was, so the
    // name set beforehand is still there and the parent still empty.
    EXPECT_TRUE(ReadFolderRecord(missing));
    EXPECT_EQ(missing.FOLDER_NAME.toString(), QStringLiteral("kept"));
    EXPECT_TRUE(missing.FATHER_ID.isEmpty());

    // Without an id there is nothing to look up, and that is the case that answers false.
    for (const Variant& noId : {Variant(), Variant::null(), Variant(QStringLiteral(""))}) {
        FOLDER none;
        none.FOLDER_ID = noId;
        EXPECT_FALSE(ReadFolderRecord(none));
    }
}

TEST_P(FolderStoreTest, NamesWithQuotesAndPercentSurviveEveryWriter) {
    addFolder(1, Variant::null(), QStringLiteral("Plain"));
    // Holds characters with a meaning in SQL: the quote that ends a text, the LIKE wildcards % and
    // _, the comment dashes and the semicolon. They must come back unchanged.
    const QString odd = QStringLiteral("O'Brien's 100% _done_ \"x\" -- ;");
    FOLDER folder;
    folder.FOLDER_ID = int32_t(1);
    folder.FOLDER_NAME = odd;
    ASSERT_TRUE(UpdateName(folder));
    FOLDER read;
    read.FOLDER_ID = int32_t(1);
    ASSERT_TRUE(ReadFolderRecord(read));
    EXPECT_EQ(read.FOLDER_NAME.toString(), odd);

    // A different name from the one just stored, so that the second read shows what the save wrote
    // and not what the rename left behind.
    folder.FOLDER_NAME = odd + QStringLiteral(" 2");
    folder.Description = QStringLiteral("it's 50% off");
    ASSERT_TRUE(WriteFolderRecord(folder));
    ASSERT_TRUE(ReadFolderRecord(read));
    EXPECT_EQ(read.FOLDER_NAME.toString(), odd + QStringLiteral(" 2"));
    EXPECT_EQ(read.Description.toString(), QStringLiteral("it's 50% off"));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_P(FolderStoreTest, SaveAndRenameKeepNamesUniqueAmongSiblings) {
    struct Case {
        const char* what;
        int32_t id;
        QString name;
        bool ok;
    };
    // 1 Work, 2 Home at the top (2 with parent 0); 3 Work under 1.
    const std::vector<Case> cases = {
        {"own name", 1, "Work", true},
        {"sibling's name", 1, "Home", false},
        {"sibling's name under parent 0", 2, "Work", false},
        {"sibling's name in other letter case", 1, "HOME", true},
        {"name of a folder elsewhere", 3, "Home", true},
        {"free name", 3, "Fresh", true},
    };
    // Both writers must follow the same rule for names, so each case runs once through the save
    // and once through the rename.
    for (bool rename : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (rename ? " (rename)" : " (save)"));
            exec({QStringLiteral("DELETE FROM T_FOLDERS")});
            addFolder(1, Variant::null(), QStringLiteral("Work"));
            // Parent 0 here and null for folder 1 are the same level, so Work and Home are
            // siblings and clash in both directions.
            addFolder(2, int32_t(0), QStringLiteral("Home"));
            addFolder(3, 1, QStringLiteral("Work"));
            const QStringList before = folderRows();
            boxes().clear();
            FOLDER folder;
            folder.FOLDER_ID = c.id;
            folder.FATHER_ID = int32_t(3); // not used by the check
            folder.FOLDER_NAME = c.name;
            // Siblings are found by the parent in the stored row, not the one in the record:
            // folder 1 is refused Home although the record says parent 3. The folder's own row
            // does not count, so keeping its name is allowed, and HOME passes because letter case
            // matters.
            EXPECT_EQ(rename ? UpdateName(folder) : WriteFolderRecord(folder), c.ok);
            if (c.ok) {
                EXPECT_TRUE(boxes().texts().isEmpty());
                EXPECT_EQ(rows(QStringLiteral("SELECT FOLDER_NAME FROM T_FOLDERS WHERE "
                                              "FOLDER_ID=") +
                               QString::number(c.id)),
                          QStringList{c.name});
            } else {
                // A clash gives text 109 and leaves the whole table as it was, not just the name.
                EXPECT_EQ(boxes().texts(), QStringList{LangText(109)});
                EXPECT_EQ(folderRows(), before);
            }
        }
    }
}

TEST_P(FolderStoreTest, SaveWritesEmptyBoxesAsNullAndCutsTheDescription) {
    // Starts with a store and a date filled in, so that the nulls found later must have been
    // written by the save.
    exec({QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME, SCAN_STORE, DATE_OPEN) "
                         "VALUES (1, 'A', '/old', '2020-01-01')")});
    FOLDER folder;
    folder.FOLDER_ID = int32_t(1);
    folder.FOLDER_NAME = QStringLiteral("A");
    folder.SCAN_STORE = QStringLiteral("");
    folder.DATE_OPEN = Variant::null();
    folder.Description = QString(300, QLatin1Char('d'));
    ASSERT_TRUE(WriteFolderRecord(folder));
    // An empty text and a null both end up as null in the table, and of the 300 characters the
    // first 255 are kept, without a failure.
    EXPECT_EQ(rows(QStringLiteral("SELECT SCAN_STORE, DATE_OPEN, Description FROM T_FOLDERS")),
              (QStringList{"<null>|<null>|" + QString(255, QLatin1Char('d'))}));

    // The description was filled by the first save, so this shows that an empty box clears a
    // stored value.
    folder.Description = QStringLiteral("");
    ASSERT_TRUE(WriteFolderRecord(folder));
    EXPECT_EQ(rows(QStringLiteral("SELECT Description FROM T_FOLDERS")), QStringList{"<null>"});
}

TEST_P(FolderStoreTest, MissingNameRowOrTable) {
    // Without a name: text 108, nothing written.
    for (bool rename : {false, true}) {
        boxes().clear();
        FOLDER folder;
        folder.FOLDER_ID = int32_t(1);
        folder.FOLDER_NAME = QStringLiteral("");
        // The table is empty as well, yet text 108 appears, so the name is checked before the
        // missing row can decide the result.
        EXPECT_FALSE(rename ? UpdateName(folder) : WriteFolderRecord(folder));
        EXPECT_EQ(boxes().texts(), QStringList{LangText(108)});
    }
    // An empty table: false without a message.
    boxes().clear();
    FOLDER folder;
    folder.FOLDER_ID = int32_t(1);
    folder.FOLDER_NAME = QStringLiteral("A");
    EXPECT_FALSE(WriteFolderRecord(folder));
    EXPECT_FALSE(UpdateName(folder));
    EXPECT_TRUE(boxes().texts().isEmpty());
    // A row that is gone: the save says true, the rename false; nothing added.
    addFolder(5, Variant::null(), QStringLiteral("Other"));
    // One unrelated row is enough to change the save's answer from false to true. A caller that
    // must know whether the folder still exists cannot rely on the save's result; the rename
    // tells.
    EXPECT_TRUE(WriteFolderRecord(folder));
    EXPECT_FALSE(UpdateName(folder));
    EXPECT_EQ(folderRows(), QStringList{"5|<null>|Other"});
}

TEST_P(FolderStoreTest, ANameThatShowsAsNothingOrReadsReversedIsRefused) {
    addFolder(1, Variant::null(), QStringLiteral("A"));
    // The first name is nothing but line breaks and a space. The second hides U+202D, an invisible
    // character that overrides the direction in which the text is shown.
    const QString names[] = {QStringLiteral("\n \n"),
                             QStringLiteral("x") + QChar(0x202D) + QStringLiteral("y")};
    for (const QString& name : names) {
        // Road 0 is the rename, road 1 the save; both must refuse.
        for (int road = 0; road < 2; ++road) {
            boxes().clear();
            FOLDER folder;
            folder.FOLDER_ID = int32_t(1);
            folder.FOLDER_NAME = name;
            const bool stored = road == 0 ? UpdateName(folder) : WriteFolderRecord(folder);
            EXPECT_FALSE(stored) << road;
            // An assertion that ends the test, since lastText() below needs a box to read from.
            ASSERT_EQ(boxes().texts().size(), 1) << road;
            // Either message will do: the name may be refused as invalid, or count as empty and
            // give the text for a missing name.
            EXPECT_TRUE(boxes().lastText().startsWith("The name is not valid: ") ||
                        boxes().lastText() == LangText(108))
                << boxes().lastText().toStdString();
        }
    }
    EXPECT_EQ(folderRows(), QStringList{"1|<null>|A"});
}

TEST_P(FolderStoreTest, RenameReportsADatabaseFailure) {
    addFolder(1, Variant::null(), QStringLiteral("A"));
    // Each test has a fresh database, so the dropped table is not missed by the tests that follow.
    exec({QStringLiteral("DROP TABLE T_FOLDERS")});
    FOLDER folder;
    folder.FOLDER_ID = int32_t(1);
    folder.FOLDER_NAME = QStringLiteral("B");
    // The failure must not leave UpdateName as an error; it comes back as false with a message.
    EXPECT_FALSE(UpdateName(folder));
    // The missing table is told once; the closed recordset adds no second box.
    EXPECT_EQ(boxes().texts(), QStringList{LangText(100)});
}

} // namespace
