/*
 * Checks the functions that change or delete a single row of T_LINKS. The two updates take their
 * id and new value from a LINK record, refuse unfit values with a message box, and return false
 * without a message when no row has the id. Each test starts from two stored links, so that a
 * write reaching the wrong row shows up in the second one. Message boxes are recorded and read
 * back through boxes(), and deletion is tested with a database trigger that makes it fail halfway.
 */
#include "cLinkListTest.h"

#include "app/docmodel/T_LINK.h"
#include "app/foundation/LangTable.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

namespace {

class LinkFieldWriteTest : public LinkListDbTest {
protected:
    void SetUp() override {
        LinkListDbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be asked
        // for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        first = addLink({1, "Report", "/docs/report.doc", Variant("ann"), Variant("DESK7"), 0,
                         Variant::null(), Variant(QDateTime(QDate(2024, 3, 15), QTime()))});
        other = addLink({2, "Other", "/docs/other.doc", Variant("bob"), Variant("DESK8")});
        // These two columns are not among the values given to addLink, so they are filled in
        // directly for the later check of the record read back.
        exec(QStringLiteral("UPDATE T_LINKS SET NO=?, NOTE=? WHERE LINK_ID=?"),
             {Variant(int32_t(7)), Variant("a note"), Variant(first)});
    }
    QStringList stored() {
        return rows(QStringLiteral("SELECT LINK_ID, NAME, PATH FROM T_LINKS ORDER BY LINK_ID"));
    }
    int32_t first = 0;
    int32_t other = 0;
};

TEST_P(LinkFieldWriteTest, AMissingValueIsRefusedWithItsMessageAndWritesNothing) {
    struct Case {
        const char* what;
        // Function and field are held as pointers, so one loop can run both updates and put the
        // bad value into the field that each of them reads.
        bool (*update)(LINK&);
        Variant LINK::*field;
        Variant value;
        int text;
    };
    const Case cases[] = {
        {"empty name", UpdateLinkName, &LINK::Name, Variant(QString()), 114},
        {"null name", UpdateLinkName, &LINK::Name, Variant::null(), 114},
        {"unset name", UpdateLinkName, &LINK::Name, Variant(), 114},
        {"empty path", UpdateLinkPath, &LINK::path, Variant(QString()), 113},
        {"null path", UpdateLinkPath, &LINK::path, Variant::null(), 113},
    };
    const QStringList before = stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes add up over the loop, so they are cleared for the count of one to hold in each
        // case.
        boxes().clear();
        LINK link;
        link.LINK_ID = Variant(first);
        link.*c.field = c.value;
        EXPECT_FALSE(c.update(link));
        ASSERT_EQ(boxes().boxes().size(), 1u);
        // The expected text is looked up by its number, so the check does not depend on the
        // wording.
        EXPECT_EQ(boxes().lastText(), LangText(c.text));
        EXPECT_EQ(boxes().boxes()[0].icon(), vbExclamation);
        EXPECT_EQ(stored(), before);
    }
}

TEST_P(LinkFieldWriteTest, AnIdWithoutARowGivesFalseSilently) {
    for (const Variant& id : {Variant(int32_t(999)), Variant::null()}) {
        LINK link;
        link.LINK_ID = id;
        // Name and path are both acceptable, so the false result can come only from the id.
        link.Name = Variant("New");
        link.path = Variant("/new.doc");
        EXPECT_FALSE(UpdateLinkName(link));
        EXPECT_FALSE(UpdateLinkPath(link));
        EXPECT_TRUE(link.FOLDER_ID.isEmpty()) << "nothing read back";
    }
    EXPECT_TRUE(boxes().boxes().empty());
}

TEST_P(LinkFieldWriteTest, TheNameIsWrittenAsTypedToItsRowOnly) {
    LINK link;
    link.LINK_ID = Variant(QString::number(first)); // the id read from a list key
    // The quotes would end an SQL literal early if the name were pasted into the statement. It has
    // to arrive in the row character for character, with the other row unchanged.
    link.Name = Variant("x' OR '1'='1");
    EXPECT_TRUE(UpdateLinkName(link));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("%1|x' OR '1'='1|/docs/report.doc").arg(first),
                                     QStringLiteral("%1|Other|/docs/other.doc").arg(other)}));
}

TEST_P(LinkFieldWriteTest, ThePathIsWrittenAndTheRecordFilledFromTheRow) {
    LINK link;
    link.LINK_ID = Variant(first);
    // Must not reach the table, as this update writes the path alone. The record is then filled
    // from the row, so "stale" gives way to the stored "Report".
    link.Name = Variant("stale");
    link.path = Variant("/moved/report.doc");
    EXPECT_TRUE(UpdateLinkPath(link));
    EXPECT_EQ(stored().value(0), QStringLiteral("%1|Report|/moved/report.doc").arg(first));
    EXPECT_EQ(stored().value(1), QStringLiteral("%1|Other|/docs/other.doc").arg(other));
    EXPECT_EQ(link.path.toString(), "/moved/report.doc");
    EXPECT_EQ(link.FOLDER_ID.toInt(), 1);
    EXPECT_EQ(link.No.toInt(), 7);
    EXPECT_EQ(link.Name.toString(), "Report");
    EXPECT_EQ(link.DATE_OPEN.toDateTime().date(), QDate(2024, 3, 15));
    EXPECT_EQ(link.User.toString(), "ann");
    EXPECT_EQ(link.MACHINE.toString(), "DESK7");
    EXPECT_EQ(link.NOTE.toString(), "a note");
}

TEST_P(LinkFieldWriteTest, ANameThatShowsAsNothingOrReadsReversedIsRefused) {
    // Made only of spaces, line breaks and a tab, so it is not empty but would show as nothing.
    const QString blank = QStringLiteral(" \n\r\t ");
    // U+202E makes the text after it run from right to left, so "fdp.exe" is displayed as
    // "exe.pdf" and a program looks like a document.
    const QString reversed = QStringLiteral("invoice") + QChar(0x202E) + QStringLiteral("fdp.exe");
    // U+2067 starts a right-to-left section and is likewise not visible itself.
    const QString isolated = QStringLiteral("a") + QChar(0x2067) + QStringLiteral("b");
    for (const QString& name : {blank, reversed, isolated}) {
        boxes().clear();
        LINK link;
        link.LINK_ID = Variant(first);
        link.Name = Variant(name);
        EXPECT_FALSE(UpdateLinkName(link));
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().startsWith("The name is not valid: "))
            << boxes().lastText().toStdString();
    }
    // The last box belongs to the last name in the loop, the one with U+2067.
    EXPECT_EQ(boxes().lastText(), "The name is not valid: it holds an unseen character (U+2067) "
                                  "that can change how it reads.");
    EXPECT_EQ(stored().value(0), QStringLiteral("%1|Report|/docs/report.doc").arg(first));
    // Right-to-left text itself is a name like any other.
    LINK hebrew;
    hebrew.LINK_ID = Variant(first);
    hebrew.Name = Variant(QStringLiteral("\u05D3\u05D5\u05D7 2024"));
    EXPECT_TRUE(UpdateLinkName(hebrew));
}

TEST_P(LinkFieldWriteTest, ALinkGoesWithItsTopicsOrNothingOfItGoes) {
    // The first link has topics 4 and 5, and the other link shares topic 4, which must outlast the
    // first link.
    for (const auto& [link, key] : {std::pair{first, 4}, {first, 5}, {other, 4}})
        exec(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, ?)"),
             {Variant(link), Variant(int32_t(key))});
    const auto topics = [this] {
        return rows(QStringLiteral("SELECT LINK_ID, KEY_ID FROM T_LINK_INDEX ORDER BY LINK_ID, "
                                   "KEY_ID"));
    };
    const QStringList allTopics = topics();
    // The link's row refuses to go after its topics went.
    if (isServer()) {
        // The server needs a function for its trigger. Its body is itself a quoted SQL text, hence
        // the doubled quotes around the word refused.
        exec(QStringLiteral("CREATE FUNCTION refuse_link() RETURNS trigger LANGUAGE plpgsql AS "
                            "'BEGIN RAISE EXCEPTION ''refused''; END'"));
        exec(QStringLiteral("CREATE TRIGGER refuse_link BEFORE DELETE ON T_LINKS FOR EACH ROW "
                            "EXECUTE FUNCTION refuse_link()"));
    } else {
        // On the file engine the trigger holds its statement directly, and RAISE(ABORT) makes the
        // delete fail.
        db().execOnFile(QStringLiteral("CREATE TRIGGER refuse_link BEFORE DELETE ON T_LINKS "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    EXPECT_THROW(DeleteLinkRow(Variant(first)), AppError);
    // The topics are back although the failure came after their removal, so both deletes must run
    // in one transaction that is rolled back.
    EXPECT_EQ(topics(), allTopics);
    EXPECT_EQ(stored().size(), 2);

    // With the trigger gone the same call has to succeed. The server's DROP TRIGGER also needs the
    // table's name.
    if (isServer())
        exec(QStringLiteral("DROP TRIGGER refuse_link ON T_LINKS"));
    else
        db().execOnFile(QStringLiteral("DROP TRIGGER refuse_link;"));
    EXPECT_TRUE(DeleteLinkRow(Variant(first)));
    EXPECT_EQ(topics(), QStringList{QStringLiteral("%1|4").arg(other)});
    EXPECT_EQ(stored(), QStringList{QStringLiteral("%1|Other|/docs/other.doc").arg(other)});
    EXPECT_FALSE(DeleteLinkRow(Variant(first))) << "gone already";
}

LINK_LIST_ENGINES(LinkFieldWriteTest);

} // namespace
