/*
 * Tests the author records and their edit window against T_AUTHORS on each engine. C_Authors
 * carries the current author in currAuId and currAuName: Add fills both, Save reads both, while
 * Del and UsedInLinks take the id as an argument. The window tests reuse the same fixture and
 * compare the list shown with the rows stored after each edit. Messages are collected by boxes(),
 * and an answer has to be set before the call that asks.
 */
#include "CardsDbTest.h"

#include "app/cards/C_Authors.h"
#include "app/cards/frmAuthors.h"
#include "app/foundation/F_ACTIVEX.h"

#include "platform/core/AppError.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

class AuthorsTest : public CardsDbTest {
protected:
    void addAuthor(int id, const char* name) {
        exec(QStringLiteral("INSERT INTO T_AUTHORS (auId, auName) VALUES (?, ?)"),
             {Variant(int32_t(id)), Variant(name)});
    }
    // AuthorName is a fixed text that matches no author, so a link rewritten along with its author
    // would show.
    void addLinkBy(int linkId, int authorId) {
        exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, AuthorId, AuthorName) "
                            "VALUES (?, 1, 'doc', ?, 'someone')"),
             {Variant(int32_t(linkId)), Variant(int32_t(authorId))});
    }
    QStringList authors() {
        return rows(QStringLiteral("SELECT auId, auName FROM T_AUTHORS ORDER BY auId"));
    }
};
TALLYBOOK_DB_ENGINES(AuthorsTest);

// An empty Variant, an empty string and null all ask for a default name.
TEST_P(AuthorsTest, AddGivesTheFirstFreeDefaultNameOrTheNameGiven) {
    C_Authors a;
    ASSERT_TRUE(a.Add(Variant()));
    EXPECT_EQ(a.currAuName.toString(), "new autor");
    EXPECT_EQ(a.currAuId.toInt(), 1);
    ASSERT_TRUE(a.Add(Variant(QString())));
    EXPECT_EQ(a.currAuName.toString(), "new autor (1)");
    // Leaves a gap at (2): the next default name fills it, while the id goes on from the highest,
    // 7 + 1 = 8.
    addAuthor(7, "new autor (3)");
    ASSERT_TRUE(a.Add(Variant::null()));
    EXPECT_EQ(a.currAuName.toString(), "new autor (2)");
    EXPECT_EQ(a.currAuId.toInt(), 8) << "the highest id plus 1";
    // The highest id left is 7, yet the next author gets 9, so the id can't come from the stored
    // rows alone.
    exec(QStringLiteral("DELETE FROM T_AUTHORS WHERE auId=8"));
    ASSERT_TRUE(a.Add(Variant("after a delete")));
    EXPECT_EQ(a.currAuId.toInt(), 9) << "a deleted author's id is not handed out again";
    // Only default names are made unique; a name that is given may occur twice.
    ASSERT_TRUE(a.Add(Variant("Dana Levi")));
    ASSERT_TRUE(a.Add(Variant("Dana Levi")));
    EXPECT_EQ(authors(), (QStringList{"1|new autor", "2|new autor (1)", "7|new autor (3)",
                                      "9|after a delete", "10|Dana Levi", "11|Dana Levi"}));
    // A name longer than the column is not stored, and Add says so by its result alone.
    EXPECT_FALSE(a.Add(Variant(QString(30, QLatin1Char('x')))));
    EXPECT_EQ(authors().size(), 6);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// The plain name is free here, but the numbering starts at (1) as soon as the table has any row.
TEST_P(AuthorsTest, ATableWithRowsNeverOffersThePlainDefaultName) {
    addAuthor(1, "somebody");
    C_Authors a;
    ASSERT_TRUE(a.Add(Variant()));
    EXPECT_EQ(a.currAuName.toString(), "new autor (1)");
}

TEST_P(AuthorsTest, SaveRenamesOrRefusesWithItsMessage) {
    addAuthor(1, "old");
    C_Authors a;
    a.currAuId = 1;
    a.currAuName = "new";
    EXPECT_TRUE(a.Save());
    a.currAuId = 99;
    // Success means no error, not that a row was changed.
    EXPECT_TRUE(a.Save()) << "no row with the id: nothing to do";
    a.currAuId = 1;
    a.currAuName = "";
    EXPECT_FALSE(a.Save());
    a.currAuName = "x";
    a.currAuId = "abc";
    EXPECT_FALSE(a.Save());
    EXPECT_EQ(authors(), QStringList{"1|new"});
    // The order follows the two refused calls: first the empty name with id 1, then the good name
    // with an id that is no number.
    EXPECT_EQ(boxes().texts(), (QStringList{"Please input valid author name",
                                            "Fault, author id not accepted by save subroutine"}));
    EXPECT_EQ(boxes().boxes()[0].flags, vbExclamation);
    EXPECT_EQ(boxes().boxes()[1].flags, vbCritical);
}

TEST_P(AuthorsTest, DeleteAsksWhenLinksUseTheAuthorAndLeavesTheLinks) {
    addAuthor(1, "used");
    addAuthor(2, "free");
    addLinkBy(10, 1);
    C_Authors a;
    EXPECT_TRUE(a.UsedInLinks(1));
    EXPECT_FALSE(a.UsedInLinks(2));

    // Cancel must leave the author stored; the same call with OK then removes it.
    boxes().answer(vbCancel);
    EXPECT_FALSE(a.Del(1));
    EXPECT_EQ(boxes().lastText(), "Author in use in some links, continue with delete");
    EXPECT_EQ(authors().size(), 2);
    boxes().answer(vbOK);
    EXPECT_TRUE(a.Del(1));
    EXPECT_EQ(authors(), QStringList{"2|free"});
    // The link keeps the id and name of the deleted author, so AuthorId may point at no row.
    EXPECT_EQ(rows("SELECT AuthorId, AuthorName FROM T_LINKS"), QStringList{"1|someone"});

    // Cleared so that the next checks prove that no question is asked for an unused or unknown id.
    boxes().clear();
    EXPECT_TRUE(a.Del(2));
    EXPECT_TRUE(a.Del(42)) << "an id no row has";
    EXPECT_TRUE(boxes().texts().isEmpty());
    EXPECT_FALSE(a.Del(Variant()));
    EXPECT_EQ(boxes().lastText(), "Fault, author id not accepted by delete subroutine");
}

class AuthorsFormTest : public AuthorsTest {
protected:
    // The window goes first, while F_ACTIVEX and the database of the base fixture are still there
    // for it.
    void TearDown() override {
        form.reset();
        F_ACTIVEX::Unload();
        AuthorsTest::TearDown();
    }
    QStringList shown() const {
        QStringList out;
        for (int i = 0; i < form->lstAuthors->count(); ++i)
            out << form->lstAuthors->item(i)->text();
        return out;
    }
    // Stands in for typing into the row. Events are processed so that work queued by the change is
    // done before the checks.
    void renameRow(int row, const QString& text) {
        form->lstAuthors->item(row)->setText(text);
        QCoreApplication::processEvents();
    }
    std::unique_ptr<frmAuthors> form;
};
TALLYBOOK_DB_ENGINES(AuthorsFormTest);

// The list is sorted by name, not id, so row numbers shift with each rename and must be read
// against the list last checked.
TEST_P(AuthorsFormTest, TheListIsEditedInPlaceAndStoredAtOnce) {
    addAuthor(1, "Zohar");
    addAuthor(2, "Avi");
    addLinkBy(10, 2);
    form = std::make_unique<frmAuthors>();
    form->show();
    EXPECT_EQ(form->windowTitle(), "Authors");
    EXPECT_EQ(shown(), (QStringList{"Avi", "Zohar"}));

    form->btnAdd->click();
    // Two authors are stored, so the default name starts at (1); it sorts between the others as
    // row 1 and has id 3.
    EXPECT_EQ(shown(), (QStringList{"Avi", "new autor (1)", "Zohar"}));
    EXPECT_EQ(form->lstAuthors->currentItem()->text(), "new autor (1)");
    renameRow(1, "Miri");
    EXPECT_EQ(authors(), (QStringList{"1|Zohar", "2|Avi", "3|Miri"}));
    EXPECT_EQ(shown(), (QStringList{"Avi", "Miri", "Zohar"}));

    // Too long for the column: the database's reason, and the stored name again.
    renameRow(2, QString(30, QLatin1Char('z')));
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains("at most 25")) << boxes().lastText().toStdString();
    EXPECT_EQ(shown(), (QStringList{"Avi", "Miri", "Zohar"}));
    // Blanks alone count as an empty name, and the row shows the stored name again.
    renameRow(0, "  ");
    EXPECT_EQ(boxes().lastText(), "Please input valid author name");
    EXPECT_EQ(shown(), (QStringList{"Avi", "Miri", "Zohar"}));

    boxes().clear();
    // Row 0 is Avi, id 2, the author used by link 10, so the delete asks first.
    form->lstAuthors->setCurrentRow(0);
    boxes().answer(vbOK);
    form->btnDelete->click();
    EXPECT_EQ(boxes().texts(), QStringList{"Author in use in some links, continue with delete"});
    EXPECT_EQ(shown(), (QStringList{"Miri", "Zohar"}));
    EXPECT_EQ(authors(), (QStringList{"1|Zohar", "3|Miri"}));
}

TEST_P(AuthorsFormTest, EscClosesWithoutAskingForNamesAreStoredAsTyped) {
    addAuthor(1, "Zohar");
    form = std::make_unique<frmAuthors>();
    form->show();
    form->btnAdd->click();
    // "new autor (1)" sorts before "Zohar", so the added author is row 0.
    renameRow(0, "Miri");
    boxes().clear();
    // The fixture gives up ownership, or the window could be deleted twice. QPointer turns null
    // once the window is gone, which keeps the checks and the delete below valid either way.
    QPointer<frmAuthors> f = form.release(); // the window unloads itself
    QTest::keyClick(f->lstAuthors, Qt::Key_Escape);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('/').toStdString();
    EXPECT_FALSE(f && f->isVisible());
    // Deferred deletes are sent by hand, since no event loop is running here that would carry them
    // out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete f.data();
    EXPECT_EQ(authors(), (QStringList{"1|Zohar", "2|Miri"}));
}
