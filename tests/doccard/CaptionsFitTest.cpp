/*
 * Checks in each of three languages that the captions on the link card and the folder card are not
 * cut, and that a date with its time fits its box. speak() puts one language's number, direction
 * and texts into global state, then a card is shown, measured and unloaded before the next
 * language's turn. The texts therefore have to be in place before a card is shown, and a test that
 * runs to its end puts the globals back with ResetLangGlobals().
 */
#include "LinkCardFixture.h"

#include "app/doccard/F_LinkCard.h"
#include "app/docmodel/F_Folder.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/LangTable.h"
#include "tests/support/CutCaptions.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

using CaptionsFitTest = LinkCardTest;

// The texts of the cards' captions in a language, as its text table gives
// them; English keeps the built-in ones.
struct Language {
    int16_t number;
    Qt::LayoutDirection direction;
    // Pairs of an index into gLangTable and the UTF-8 text for that entry.
    std::vector<std::pair<int, const char*>> texts;
};

const Language kLanguages[] = {
    {1, Qt::LeftToRight, {}},
    {2,
     Qt::RightToLeft,
     {{64, "כרטיס תיקיה"},
      {65, "שם התיקיה:"},
      {143, "סריקה אל:"},
      {66, "תאריך פתיחה:"},
      {67, "הערות:"},
      {69, "שם המסמך:"},
      {70, "דרך למסמך:"},
      {71, "תאריך:"},
      {72, "הערות:"},
      {128, "משתמש:"},
      {153, "שם המחשב:"},
      {141, "הפסק להטריד אותי עם כרטיסים העולים אוטומטית:"},
      {83, "מפתחות קיימים"},
      {84, "מפתחות שניתנו"}}},
    {3,
     Qt::LeftToRight,
     {{64, "Карточка папки"},
      {65, "Имя папки:"},
      {143, "Сканировать в:"},
      {66, "Дата открытия:"},
      {67, "Примечания:"},
      {69, "Название документа:"},
      {70, "Путь к документу:"},
      {71, "Дата:"},
      {72, "Примечания:"},
      {128, "Пользователь:"},
      {153, "Имя компьютера:"},
      {141, "Не беспокоить меня автоматическим открытием карточки:"},
      {83, "Существующие темы"},
      {84, "Назначенные темы"}}},
};

void speak(const Language& language) {
    LOAD_DEFALT();
    gLanguage = language.number;
    // 1 stands for right-to-left and 2 for left-to-right, the same coding that showCard() and
    // showStoredCard() use.
    gUiDirection = language.direction == Qt::RightToLeft ? 1 : 2;
    // Only the listed entries are overwritten. Language 1 lists none, so its captions are whatever
    // LOAD_DEFALT() left in the table.
    for (const auto& [entry, text] : language.texts)
        gLangTable[size_t(entry)].CurrentText = QString::fromUtf8(text);
}

TEST_P(CaptionsFitTest, NoCaptionOfTheCardsIsCutInAnyLanguage) {
    const int32_t id = addLink(QStringLiteral("Lease"), QStringLiteral("/docs/lease.txt"));
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.number);
        speak(language);
        F_LinkCard* card = showStoredCard(id, language.direction);
        ASSERT_NE(card, nullptr);
        const QStringList cutOnCard = CutCaptions(card);
        EXPECT_TRUE(cutOnCard.isEmpty()) << "link card: " << cutOnCard.join("; ").toStdString();
        UnloadForm(card);
        // Objects waiting in deleteLater() are destroyed now, not at some later turn of the event
        // loop, so none lingers into the next language.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Languages 1 and 3 both use the left-to-right folder card, so the cards are unloaded
        // before each pass and not just after the last.
        UnloadFolderCards();
        F_Folder& folder = language.direction == Qt::RightToLeft ? F_FolderRight() : F_FolderLeft();
        FOLDER row;
        // Folder 1 is the 'Archive' row that SetUp() inserted.
        row.FOLDER_ID = Variant(int32_t(1));
        folder.Set_O_FOLDER(row);
        folder.open();
        const QStringList cutOnFolder = CutCaptions(&folder);
        EXPECT_TRUE(cutOnFolder.isEmpty())
            << "folder card: " << cutOnFolder.join("; ").toStdString();
        folder.reject();
    }
    UnloadFolderCards();
    ResetLangGlobals();
}

// A new document's date carries its time, wider than the design's box: in
// every language the whole of it shows, and its caption still does.
TEST_P(CaptionsFitTest, ANewDocumentsDateWithItsTimeShowsWholeInAnyLanguage) {
    const QString text = QStringLiteral("28-12-2026 08:48:28");
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.number);
        speak(language);
        fillNewDocument(QStringLiteral("/docs/scan.pdf"));
        // Replaces the date that fillNewDocument() has just set, so it must come after that call
        // and before the card is shown.
        links->DATE_OPEN = Variant(QDateTime(QDate(2026, 12, 28), QTime(8, 48, 28)));
        F_LinkCard* card = showCard(language.direction);
        ASSERT_NE(card, nullptr);
        QLineEdit* box = card->LINK_DATE;
        ASSERT_EQ(box->text(), text);
        // Shown whole, the text needs no scrolling from its first letter to
        // past its last (a drawing scrolls the text to the cursor).
        const auto cursorAt = [box](int position) {
            box->setCursorPosition(position);
            box->grab();
            return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        // Both positions are in the box's own coordinates. If the text fits, nothing scrolls and
        // their distance is the full text width. If a text of 120 pixels sat in a box with room
        // for 90, moving the cursor back to 0 would scroll the view, and the distance would come
        // out near 90 and fail the check below.
        const int end = cursorAt(int(text.size()));
        const int start = cursorAt(0);
        EXPECT_GE(end - start, box->fontMetrics().horizontalAdvance(text));
        // geometry() is given in the parent's coordinates, so this comparison relies on the date
        // box being a direct child of FrameDocData.
        EXPECT_TRUE(card->FrameDocData->rect().contains(box->geometry()));
        const QStringList cut = CutCaptions(card);
        EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
        UnloadForm(card);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ResetLangGlobals();
}

} // namespace

TALLYBOOK_DB_ENGINES(CaptionsFitTest);
