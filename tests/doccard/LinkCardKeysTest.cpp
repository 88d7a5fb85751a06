/*
 * Tries the link card as a user meets it: keys, text limits, labels and the history's column
 * width. Each test stores a link, opens its card through showStoredCard(), then reads the widgets,
 * and where needed the recorded message boxes and the database. An answer to a message box has to
 * be queued before the key press that raises it, and once a card has closed, its pointer gives way
 * to the one from the next showing.
 */
#include "LinkCardFixture.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/doccard/C_LinkCardForm.h"
#include "app/doccard/F_LinkCard.h"
#include "app/foundation/LangTable.h"
#include "app/widgets/ColumnHeader.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListViewCtl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// The card of a stored link, shown and active, as the user meets it.
F_LinkCard* activeCard(F_LinkCard* card) {
    // A null card is handed back so that the caller's own assertion reports it.
    if (!card)
        return nullptr;
    // QApplication::focusWidget() is null while no window of the program is active, and the
    // keyboard test relies on it.
    QApplication::setActiveWindow(card);
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(card));
    return card;
}

QLabel* visibleLabel(F_LinkCard& card, const QString& text) {
    for (QLabel* l : card.CtlCustomFields->findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(card.CtlCustomFields))
            return l;
    return nullptr;
}

} // namespace

TEST_P(LinkCardTest, TabLeavesTheNoteAndEscClosesTheCardAskingOnlyAboutEdits) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    F_LinkCard* card = activeCard(showStoredCard(id));
    ASSERT_TRUE(card);
    card->LINK_NOTE->setFocus();
    QTest::keyClicks(card->LINK_NOTE, QStringLiteral("first"));
    QTest::keyClick(card->LINK_NOTE, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), card->LINK_NOTE) << "Tab moves to the next box";
    EXPECT_EQ(card->LINK_NOTE->toPlainText(), QStringLiteral("first")) << "and types nothing";

    // The note was typed into: Esc asks; No keeps the card, Yes drops the edit.
    boxes().clear();
    boxes().answer(vbNo);
    // Sent to whichever box Tab moved to, so Esc has to work from there and not just from the
    // note.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Comparing the whole list also proves that the question came up exactly once.
    EXPECT_EQ(boxes().texts(), QStringList{EscapeCloser::kQuestion});
    ASSERT_TRUE(isOpen(Qt::LeftToRight));
    boxes().answer(vbYes);
    QTest::keyClick(card->LINK_NAME, Qt::Key_Escape);
    EXPECT_FALSE(isOpen(Qt::LeftToRight));
    // "<null>" is how rows() writes a NULL. addLink() leaves NOTE out of its insert, so finding
    // NULL shows that "first" was never stored.
    EXPECT_EQ(rows(QStringLiteral("SELECT NOTE FROM T_LINKS WHERE LINK_ID=?"), {Variant(id)}),
              QStringList{"<null>"});

    // Untouched, or with a topic moved: Esc closes at once, or asks.
    const struct {
        const char* what;
        std::function<void(F_LinkCard&)> edit;
        bool asks;
    } cases[] = {
        {"untouched", [](F_LinkCard&) {}, false},
        {"topic moved",
         [](F_LinkCard& c) {
             c.List_ALL_KEYS->setCurrentRow(0);
             c.BtnAddKey->click();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        card = activeCard(showStoredCard(id));
        ASSERT_TRUE(card);
        c.edit(*card);
        boxes().clear();
        // The answer is queued only where a question is due; the untouched card must close without
        // one.
        if (c.asks)
            boxes().answer(vbYes);
        QTest::keyClick(card->LINK_NAME, Qt::Key_Escape);
        EXPECT_EQ(boxes().texts().size(), c.asks ? 1 : 0);
        EXPECT_FALSE(isOpen(Qt::LeftToRight));
    }
    // Answering Yes dropped the moved topic, so no topic row was written for the link.
    EXPECT_TRUE(rows(QStringLiteral("SELECT KEY_ID FROM T_LINK_INDEX")).isEmpty());
}

TEST_P(LinkCardTest, TheBoxesTakeAtMostWhatTheirColumnsHold) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LINK_NAME->maxLength(), 255);
    EXPECT_EQ(card->LINK_PATH->maxLength(), 2000);
    // A paste longer than the note's column is cut at the column's size.
    card->LINK_NOTE->setFocus();
    // Of 4100 characters the last 100 are dropped on insertion. Saving then has to raise no
    // message and store the same 4000.
    card->LINK_NOTE->insertPlainText(QString(4100, QLatin1Char('n')));
    EXPECT_EQ(card->LINK_NOTE->toPlainText().size(), 4000);
    card->Butt_OK->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().lastText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT NOTE FROM T_LINKS WHERE LINK_ID=?"), {Variant(id)}),
              QStringList{QString(4000, QLatin1Char('n'))});
}

TEST_P(LinkCardTest, TheIdIsLabelledAsAnIdAlsoBeforeALanguageIsChosen) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    const struct {
        int16_t language;
        Qt::LayoutDirection direction;
        const char* label;
    } cases[] = {
        {0, Qt::LeftToRight, "Doc.ID"},
        {1, Qt::LeftToRight, "Doc.ID"},
        {0, Qt::RightToLeft, "מס.מסמך"},
        {2, Qt::RightToLeft, "מס.מסמך"},
    };
    // Language 0 means none chosen yet. The expected label depends on the card's direction alone,
    // so 0 gives the same text as 1 on the left-to-right card and as 2 on the right-to-left one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        gLanguage = c.language;
        F_LinkCard* card = showStoredCard(id, c.direction);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->LINK_NO_lbl->text(), QString::fromUtf8(c.label));
        // The box shows the link's id and not its line number: addLink() stores 7 as the number by
        // default, while the id comes from the table.
        EXPECT_EQ(card->LINK_NO->text(), QString::number(id));
        // Closes the card so that the next case opens one under its own language.
        card->Butt_CANCEL->click();
    }
    // gLanguage is global and would otherwise carry the last case's 2 into later tests.
    gLanguage = 0;
}

TEST_P(LinkCardTest, AFieldWithoutALabelOfTheCardsDirectionShowsTheOtherOne) {
    // SetUp() gave each field both labels, so one is removed per field: "pages" keeps only its
    // left-to-right label and "price" only its right-to-left one. This comes before the cards are
    // shown, so that they meet the changed definitions.
    exec(QStringLiteral("UPDATE t_field_defs SET LabelTxt20Rtl=NULL WHERE [FIELD]='pages'"));
    exec(QStringLiteral("UPDATE t_field_defs SET LabelTxt20=NULL WHERE [FIELD]='price'"));
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    F_LinkCard* left = showStoredCard(id, Qt::LeftToRight);
    F_LinkCard* right = showStoredCard(id, Qt::RightToLeft);
    ASSERT_TRUE(left && right);
    // The right-to-left card has to borrow the label of "pages" from the other direction; the
    // left-to-right card does the same for "price" below.
    EXPECT_TRUE(visibleLabel(*right, QStringLiteral("pages")));
    EXPECT_TRUE(visibleLabel(*left, QStringLiteral("price")));
    EXPECT_TRUE(visibleLabel(*left, QStringLiteral("pages"))) << "its own label where it has one";
}

TEST_P(LinkCardTest, TheHistoryShowsWholeDates) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    const ListViewCtl& history = *card->lvHistoryLog;
    // Column 0 needs room for a date with hours and minutes plus the row's icon. The text is
    // measured in the list's own font, so the limit follows the font in use instead of a fixed
    // pixel width.
    EXPECT_GT(history.columnWidth(0),
              QFontMetrics(history.font()).horizontalAdvance(QStringLiteral("00-00-0000 00:00")) +
                  ListViewCtl::IconSize);
}
