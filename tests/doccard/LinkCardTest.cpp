/*
 * Drives the document card from the outside: a test stores rows in T_LINKS or hands over a new
 * document, opens the card through the fixture, works its widgets, closes it with OK, Cancel, the
 * close box or Esc, and then reads the database, the link list and the recorded message boxes.
 * Mail and attachment documents come in through the globals gActSource and gActObject, which are
 * set before the card is shown and must be cleared once it has closed. A closed card goes by a
 * deferred delete, so tests flush that with sendPostedEvents before they check that it is gone or
 * start on the next case.
 */
#include "LinkCardFixture.h"

#include "FailingDiskVfs.h"

#include "app/cards/CtlFieldPanel.h"
#include "app/cards/clsField.h"
#include "app/doccard/C_LinkCardForm.h"
#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/foundation/FormHelpers.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/clsIniFile.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/ComboCtl.h"
#include "app/widgets/EscapeCloser.h"
#include "app/widgets/ListItem.h"
#include "platform/core/AppError.h"
#include "tests/widgets/Screenshots.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace {

// Gives null when no row has exactly this text, and the first match when several do, so the result
// must be tested before use. The list keeps ownership of the item.
QListWidgetItem* itemNamed(QListWidget& list, const QString& text) {
    const auto found = list.findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void moveTopic(QListWidget& from, const QString& text, QPushButton& button) {
    QListWidgetItem* item = itemNamed(from, text);
    // A failed ASSERT leaves only this helper, not the calling test. The test runs on, and the
    // topic that was not moved shows up in its later checks.
    ASSERT_TRUE(item) << text.toStdString();
    // The row is made both current and selected, so the button finds it whichever of the two it
    // goes by.
    from.setCurrentItem(item);
    item->setSelected(true);
    button.click();
}

// Rows come out in display order, so comparing the result with a literal list checks the order as
// well as the content.
QStringList texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

} // namespace

// Follows a new document from the empty card to the stored row. The older link holds number 41, so
// the new one must get 42, and it must turn up in the list without the test reloading it.
TEST_P(LinkCardTest, NewDocumentThroughTheCardIsStoredWithEveryFieldAndListed) {
    addLink(QStringLiteral("older"), QStringLiteral("/docs/older.pdf"), 41);
    links->LoadListByFolder(Variant(int32_t(1)), true);
    fillNewDocument(QStringLiteral("/docs/new.pdf"));
    F_LinkCard* card = showCard(Qt::LeftToRight);
    ASSERT_TRUE(card);
    // A document that is not stored yet shows 0 as its number.
    EXPECT_EQ(card->LINK_NO->text(), QStringLiteral("0"));
    EXPECT_EQ(card->Lbl_FOLDER_NAME->text(), QStringLiteral("Files\\Archive"));
    EXPECT_TRUE(texts(*card->List_ADDED_KEYS).isEmpty());
    EXPECT_EQ(texts(*card->List_ALL_KEYS), QStringList({"Budget", "Contracts", "Tax"}));

    card->LINK_NAME->setText(QStringLiteral("Lease contract"));
    card->LINK_NOTE->setPlainText(QStringLiteral("signed twice"));
    card->IsShared->click();
    card->cbcAuthors->setId(Variant(int32_t(2)));
    // The leading zero tells whether the value stays text all the way: handled as a number it
    // would come back as 123456789.
    typeInto(*card, QStringLiteral("teudat_z"), QStringLiteral("0123456789"));
    typeInto(*card, QStringLiteral("signed_on"), QStringLiteral("01-02-2026"));
    typeInto(*card, QStringLiteral("pages"), QStringLiteral("12"));
    typeInto(*card, QStringLiteral("price"), QStringLiteral("12.5"));
    card->CtlCustomFields->setDataFieldValue(QStringLiteral("doc_author"),
                                             Variant(QStringLiteral("Eli")));
    card->CtlCustomFields->setDataFieldValue(QStringLiteral("profession"), Variant(int32_t(2)));
    // Tax goes over and comes back while Budget stays, so one row with KEY_ID 1 must be left in
    // T_LINK_INDEX. Storing topics at the moment they are added, without undoing the removal,
    // would leave two.
    moveTopic(*card->List_ALL_KEYS, QStringLiteral("Tax"), *card->BtnAddKey);
    moveTopic(*card->List_ALL_KEYS, QStringLiteral("Budget"), *card->BtnAddKey);
    moveTopic(*card->List_ADDED_KEYS, QStringLiteral("Tax"), *card->BtnRemKey);
    card->Butt_OK->click();

    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_FALSE(isOpen(Qt::LeftToRight));
    const QStringList stored = rows(QStringLiteral(
        "SELECT LINK_ID, [NO], NAME, PATH, NOTE, SHARED, AuthorId, AuthorName, teudat_z, "
        "doc_author, profession, pages, price FROM T_LINKS WHERE NAME='Lease contract'"));
    ASSERT_EQ(stored.size(), 1);
    // The columns of a row are joined with '|', so the split puts LINK_ID at index 0 and the rest
    // in the order of the SELECT. mid(1) drops the id, which is not known beforehand; c[0] is used
    // for the lookups that follow.
    const QStringList c = stored.first().split('|');
    EXPECT_EQ(c.mid(1), QStringList({"42", "Lease contract", "/docs/new.pdf", "signed twice",
                                     "True", "2", "Eli", "0123456789", "Eli", "2", "12", "12.5"}))
        << stored.first().toStdString();
    // Only the first ten characters are compared, so anything the stored value carries after the
    // date does not matter. value(0) gives an empty string when no row came back, which fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(rows(QStringLiteral("SELECT signed_on FROM T_LINKS WHERE LINK_ID=?"),
                   {Variant(c[0].toInt())})
                  .value(0)
                  .left(10),
              QStringLiteral("01-02-2026"));
    EXPECT_EQ(rows(QStringLiteral("SELECT KEY_ID FROM T_LINK_INDEX WHERE LINK_ID=?"),
                   {Variant(c[0].toInt())}),
              QStringList({"1"}));
    // List rows are keyed by "L" and the LINK_ID, not by the number. The number appears in the
    // first sub-item padded to three digits, so 42 reads 042.
    ListItem* row = list->ListItems().Find(QStringLiteral("L") + c[0]);
    ASSERT_TRUE(row) << "the new link is listed";
    EXPECT_EQ(row->Text(), QStringLiteral("Lease contract"));
    EXPECT_EQ(row->SubItems(1), QStringLiteral("042"));
}

// Changes a stored link in every way the card offers here: name, emptied note, custom field and
// folder. Its own number, 7, was given at the start and must still be there after the save.
TEST_P(LinkCardTest, StoredLinkIsEditedAndSavedKeepingItsNumber) {
    const int32_t id = addLink(QStringLiteral("report"), QStringLiteral("/docs/report.pdf"), 7);
    exec(QStringLiteral("UPDATE T_LINKS SET teudat_z='111', FOLDER_ID=2 WHERE LINK_ID=?"),
         {Variant(id)});
    exec(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) VALUES (?, 2)"), {Variant(id)});
    exec(QStringLiteral("UPDATE T_LINKS SET FOLDER_ID=1 WHERE LINK_ID=?"), {Variant(id)});
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->LINK_NAME->text(), QStringLiteral("report"));
    // For a stored link the box shows the LINK_ID and not the NO column, which holds 7. It is
    // disabled, so the user cannot type another one.
    EXPECT_EQ(card->LINK_NO->text(), QString::number(id));
    EXPECT_FALSE(card->LINK_NO->isEnabled());
    EXPECT_EQ(texts(*card->List_ADDED_KEYS), QStringList({"Contracts"}));
    EXPECT_EQ(texts(*card->List_ALL_KEYS), QStringList({"Budget", "Tax"}));
    auto* teudat = qobject_cast<QLineEdit*>(editorOf(*card, QStringLiteral("teudat_z")));
    ASSERT_TRUE(teudat);
    EXPECT_EQ(teudat->text(), QStringLiteral("111"));
    EXPECT_FALSE(card->controller().IS_CHANGED) << "filling is not an edit";

    // The folder chooser puts the link into another folder.
    card->cmdShowTree_Click();
    // Folder nodes are keyed by "N" and the folder id, so N2 sets the tag to 2. The root's key R
    // carries no id, and the click on it comes second so that a wrong overwrite of the tag would
    // show, here and in the FOLDER_ID read after OK.
    card->tvFoldChose_NodeClick(card->tvFoldChose->Find(QStringLiteral("N2")));
    EXPECT_EQ(card->Lbl_FOLDER_NAME_Tag, QStringLiteral("2"));
    card->tvFoldChose_NodeClick(card->tvFoldChose->Find(QStringLiteral("R")));
    EXPECT_EQ(card->Lbl_FOLDER_NAME_Tag, QStringLiteral("2")) << "the root is no folder";
    card->LINK_NAME->setText(QStringLiteral("annual report"));
    // An emptied note has to be stored as null rather than as an empty text, which is why the row
    // below is expected to read <null>.
    card->LINK_NOTE->setPlainText(QString());
    typeInto(*card, QStringLiteral("teudat_z"), QStringLiteral("222"));
    card->Butt_OK->click();

    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_FALSE(isOpen(Qt::LeftToRight));
    EXPECT_EQ(rows(QStringLiteral("SELECT [NO], FOLDER_ID, NAME, NOTE, teudat_z FROM T_LINKS "
                                  "WHERE LINK_ID=?"),
                   {Variant(id)}),
              QStringList({"7|2|annual report|<null>|222"}));
    ListItem* row = list->ListItems().Find(QStringLiteral("L%1").arg(id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text(), QStringLiteral("annual report"));
}

// The link's own columns and its topics are saved separately. Moving a topic does not count as an
// edit of the link, so T_LINK_INDEX gains KEY_ID 1 while the name that was changed elsewhere in
// the meantime survives.
TEST_P(LinkCardTest, UneditedStoredCardWritesOnlyItsTopics) {
    const int32_t id = addLink(QStringLiteral("report"), QStringLiteral("/docs/report.pdf"));
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    // Changed behind the card: OK without an edit must not write it back.
    exec(QStringLiteral("UPDATE T_LINKS SET NAME='renamed elsewhere' WHERE LINK_ID=?"),
         {Variant(id)});
    moveTopic(*card->List_ALL_KEYS, QStringLiteral("Budget"), *card->BtnAddKey);
    card->Butt_OK->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE LINK_ID=?"), {Variant(id)}),
              QStringList({"renamed elsewhere"}));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT KEY_ID FROM T_LINK_INDEX WHERE LINK_ID=?"), {Variant(id)}),
        QStringList({"1"}));
}

// Runs several ways of failing against one set of expectations: a box with the reason, an open
// card with its input, an untouched row, and then a successful save from that same card once the
// cause is gone.
TEST_P(LinkCardTest, FailedSaveKeepsTheCardAndTheInputAndSaysWhy) {
    struct Case {
        const char* name;
        // Makes the save fail; returns what undoes it.
        std::function<std::function<void()>(F_LinkCard&)> spoil;
        const char* message;
    };
    const QString longName(300, QLatin1Char('n'));
    const Case cases[] = {
        {"a name longer than its column",
         [&](F_LinkCard& card) {
             // Past the box's own limit, as a changed column would leave it.
             card.LINK_NAME->setMaxLength(32767);
             // The text has 300 characters. A QLineEdit cuts setText() to its maximum length, so
             // without raising the limit first the name would arrive shortened and the save would
             // have nothing to refuse.
             card.LINK_NAME->setText(longName);
             return std::function<void()>();
         },
         "NAME"},
        {"a custom text past its length, forced past the editor",
         [](F_LinkCard& card) {
             card.LINK_NAME->setText(QStringLiteral("edited"));
             // Twenty characters are put straight into the field object and not into its editor,
             // so the refusal has to come from the save itself and has to name the field.
             card.controller().CustomFields()->Item(QStringLiteral("teudat_z"))->Value =
                 Variant(QStringLiteral("12345678901234567890"));
             return std::function<void()>();
         },
         "teudat_z"},
        {"a date that is no date",
         [](F_LinkCard& card) {
             card.LINK_DATE->setText(QStringLiteral("soon"));
             return std::function<void()>();
         },
         "soon"},
        {"a database that refuses writes",
         [&](F_LinkCard& card) -> std::function<void()> {
             card.LINK_NAME->setText(QStringLiteral("edited"));
             if (isServer()) {
                 const QString name = db().params().database;
                 // New sessions on this database now start read-only: the card can still read, but
                 // its save is refused by the server.
                 exec(QStringLiteral("ALTER DATABASE \"%1\" SET default_transaction_read_only = on")
                          .arg(name));
                 // Only a new session takes the database's settings.
                 db().endKeptSessions();
                 return [this, name] {
                     {
                         // This session starts read-only as well, so it must switch itself back to
                         // writing before it may alter the database. The inner block ends the
                         // connection's life before the kept sessions are dropped.
                         ado::Connection cn = db().connect();
                         cn.Execute(QStringLiteral("SET default_transaction_read_only = off"));
                         cn.Execute(
                             QStringLiteral(
                                 "ALTER DATABASE \"%1\" SET default_transaction_read_only = off")
                                 .arg(name));
                     }
                     // The sessions begun read-only go with it.
                     db().endKeptSessions();
                 };
             }
             // The returned function shares ownership of the disk, so the failure outlasts this
             // lambda and stays in force through the click on OK, until undo resets the last
             // share. A std::function needs a copyable target, which a unique_ptr capture would
             // not allow.
             auto disk = std::make_shared<FailingDiskVfs>(0);
             return [disk]() mutable { disk.reset(); };
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = addLink(QStringLiteral("report"), QStringLiteral("/docs/report.pdf"));
        exec(QStringLiteral("UPDATE T_LINKS SET teudat_z='111' WHERE LINK_ID=?"), {Variant(id)});
        F_LinkCard* card = showStoredCard(id);
        ASSERT_TRUE(card);
        // A valid value serves as witness in each case. After the failure it must still be in its
        // editor but not in the row, and after the repaired save it must be in the row too.
        typeInto(*card, QStringLiteral("price"), QStringLiteral("9.75"));
        boxes().clear();
        std::function<void()> undo = c.spoil(*card);
        card->Butt_OK->click();
        // The undoing comes right after the failed save, because the second OK needs a database
        // that takes writes again.
        if (undo)
            undo();

        EXPECT_TRUE(isOpen(Qt::LeftToRight)) << "the card stays open";
        ASSERT_FALSE(boxes().texts().isEmpty()) << "the user is told why";
        EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(c.message)))
            << boxes().lastText().toStdString();
        auto* price = qobject_cast<QLineEdit*>(editorOf(*card, QStringLiteral("price")));
        ASSERT_TRUE(price);
        EXPECT_EQ(price->text(), QStringLiteral("9.75")) << "the input stays";
        // The price is still null although 9.75 was acceptable by itself: a save that fails on one
        // column must not have stored another.
        EXPECT_EQ(rows(QStringLiteral("SELECT NAME, teudat_z, price FROM T_LINKS WHERE LINK_ID=?"),
                       {Variant(id)}),
                  QStringList({"report|111|<null>"}))
            << "nothing was stored";

        // Put right, the same card stores what it holds.
        card->LINK_NAME->setText(QStringLiteral("put right"));
        // All the inputs a case may have spoiled are put right, whichever case ran, so every pass
        // ends with the same row.
        card->LINK_DATE->setText(QString());
        card->controller().CustomFields()->Item(QStringLiteral("teudat_z"))->Value =
            Variant(QStringLiteral("333"));
        boxes().clear();
        card->Butt_OK->click();
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
        EXPECT_FALSE(isOpen(Qt::LeftToRight));
        EXPECT_EQ(rows(QStringLiteral("SELECT NAME, teudat_z, price FROM T_LINKS WHERE LINK_ID=?"),
                       {Variant(id)}),
                  QStringList({"put right|333|9.75"}));
        // Deletes the closed card now, so that the next case starts without the old one waiting
        // for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Guards the separation of two cards that are open at the same time. Both are filled by way of a
// shared record, so each has to keep its own copy of the values from the moment it is shown.
TEST_P(LinkCardTest, TwoOpenCardsKeepTheirOwnValues) {
    const int32_t first = addLink(QStringLiteral("first"), QStringLiteral("/docs/1.pdf"));
    const int32_t second = addLink(QStringLiteral("second"), QStringLiteral("/docs/2.pdf"));
    exec(QStringLiteral("UPDATE T_LINKS SET teudat_z='AAA' WHERE LINK_ID=?"), {Variant(first)});
    exec(QStringLiteral("UPDATE T_LINKS SET teudat_z='BBB' WHERE LINK_ID=?"), {Variant(second)});
    // The two reading directions have a card each, which is what allows two to be open. Asking
    // twice for the same direction hands back the card already open.
    F_LinkCard* left = showStoredCard(first, Qt::LeftToRight);
    F_LinkCard* right = showStoredCard(second, Qt::RightToLeft);
    ASSERT_TRUE(left && right);
    // A later hand-over refills the shared record.
    fillNewDocument(QStringLiteral("/docs/3.pdf"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(editorOf(*left, QStringLiteral("teudat_z")))->text(),
              QStringLiteral("AAA"));
    EXPECT_EQ(left->controller().CustomFields()->Item(QStringLiteral("teudat_z"))->Value,
              Variant(QStringLiteral("AAA")));

    typeInto(*left, QStringLiteral("teudat_z"), QStringLiteral("A2"));
    typeInto(*right, QStringLiteral("teudat_z"), QStringLiteral("B2"));
    left->Butt_OK->click();
    // B2 is already typed into the right card but not saved, so the second row must still read
    // BBB. Custom fields shared between the cards would let one card's values end up in the
    // other's row.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, teudat_z FROM T_LINKS ORDER BY LINK_ID")),
              QStringList({"first|A2", "second|BBB"}));
    right->Butt_OK->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, teudat_z FROM T_LINKS ORDER BY LINK_ID")),
              QStringList({"first|A2", "second|B2"}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// Checks the flag from both ends: how it is stored, and whether another user gets to see the link
// in the list because of it.
TEST_P(LinkCardTest, SharedFlagIsTheTruthValueTheVisibilityFilterFinds) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    struct Step {
        bool share;
        const char* stored;
        bool seenByOthers;
    };
    for (const Step& s : {Step{true, "1", true}, Step{false, "0", false}}) {
        SCOPED_TRACE(s.share);
        // User and role are set before the card opens, so that the card is filled under the
        // administrator's rights, role 1. Each pass has to set them again because its second half
        // switches to another user.
        gUserName = QStringLiteral("ann");
        gUserRole = 1;
        F_LinkCard* card = showStoredCard(id);
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->IsShared->isEnabled()) << "an administrator may always share";
        // A click toggles, so it is made only when the box differs from the wanted state. The
        // first pass turns the flag on, and the second finds it on and turns it off.
        if (card->IsShared->isChecked() != s.share)
            card->IsShared->click();
        card->Butt_OK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // True is stored as -1. A flag saved as 1 would give a count of 0 here and would also be
        // missed by a filter that compares with -1.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T_LINKS WHERE SHARED=-1")),
                  QStringList({QString::fromLatin1(s.stored)}));

        gUserName = QStringLiteral("carl");
        gUserRole = 2;
        // Carl, with role 2, loads the same folder: he must find the link after the first pass and
        // no longer after the second.
        links->LoadListByFolder(Variant(int32_t(1)), true);
        EXPECT_EQ(list->ListItems().Find(QStringLiteral("L%1").arg(id)) != nullptr, s.seenByOthers);
    }
    // Another user, on a link stored from another computer, cannot change it.
    exec(QStringLiteral("UPDATE T_LINKS SET SHARED=-1, MACHINE='elsewhere' WHERE LINK_ID=?"),
         {Variant(id)});
    // The session is still Carl's with role 2, left over from the last pass of the loop. The card
    // must show the flag as set but keep its box disabled.
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->IsShared->isChecked());
    EXPECT_FALSE(card->IsShared->isEnabled());
}

namespace {

// The mail program's item: records what the card asks of it and writes the
// attachment's file as the mail program would.
class RecordingMailItem : public IOutlookMailItem {
public:
    explicit RecordingMailItem(QString attachment) : m_attachment(std::move(attachment)) {}
    // Holds the calls in the order they came. Tests compare the whole list, so an extra, a missing
    // or a reordered call fails them. Entries are added before the file is written, so a write
    // that fails is on record too.
    QStringList calls;

    void SetUserProperty(const QString& name, const QString& value) override {
        calls << QStringLiteral("property %1=%2").arg(name, value);
    }
    void Save() override { calls << QStringLiteral("save"); }
    void SaveAs(const QString& path, int format) override {
        calls << QStringLiteral("saveas %1 %2").arg(path).arg(format);
        write(path, "mail");
    }
    // There is a single attachment, and its name is given for whatever index is asked. The card is
    // expected to save it under index 1, since the counting starts at 1 and not at 0.
    int AttachmentCount() const override { return 1; }
    QString AttachmentFileName(int) const override { return m_attachment; }
    void AttachmentSaveAsFile(int index, const QString& path) override {
        calls << QStringLiteral("attachment %1 %2").arg(index).arg(path);
        write(path, "attachment");
    }

private:
    // Opening with WriteOnly empties a file that is already there and does not create missing
    // folders. So an overwrite shows as lost content, and a missing folder ends in the exception
    // whose text the card must pass on to the user. A write that stores fewer bytes than asked
    // counts as a failure as well.
    static void write(const QString& path, const QByteArray& data) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            throw AppError(75, QStringLiteral("Path/File access error: cannot write %1").arg(path));
    }

    QString m_attachment;
};

} // namespace

// An attachment's name comes from the mail, so only its last part may decide where the file goes.
// Both slash and backslash count as separators, a name of ".." falls back to "attachment", and a
// taken name gets a number before its extension: report.pdf becomes "report (2).pdf".
TEST_P(LinkCardTest, AttachmentIsWrittenUnderItsBaseNameAndNeverOverwrites) {
    const QString folder = home().path(QStringLiteral("mail"));
    QDir().mkpath(folder);
    {
        QFile taken(folder + QStringLiteral("/report.pdf"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("kept");
    }
    struct Case {
        const char* attachment;
        const char* written;
    };
    const Case cases[] = {
        {"../x", "x"},
        {"a/b", "b"},
        {"..\\..\\evil.txt", "evil.txt"},
        {"..", "attachment"},
        {"report.pdf", "report (2).pdf"},
        // Three mails' attachments of one name, stored one after the other.
        {"scan.pdf", "scan.pdf"},
        {"scan.pdf", "scan (2).pdf"},
        {"scan.pdf", "scan (3).pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        auto mail = std::make_shared<RecordingMailItem>(QString::fromLatin1(c.attachment));
        gActSource = kActSourceAttachment;
        gActObject = mail;
        // The path handed over still holds the raw name, for instance mail/../x. It has to be
        // reduced to mail/x before the card shows it.
        fillNewDocument(folder + QStringLiteral("/") + QString::fromLatin1(c.attachment));
        links->ForceLinkSave = true;
        F_LinkCard* card = showCard(Qt::LeftToRight);
        ASSERT_TRUE(card);
        const QString expected = folder + QStringLiteral("/") + QString::fromLatin1(c.written);
        // The free name is settled when the card opens, before OK. In the last pass scan.pdf and
        // "scan (2).pdf" are on disk from the passes before, so the card must already show "scan
        // (3).pdf".
        EXPECT_EQ(card->LINK_PATH->text().toStdString(), expected.toStdString())
            << "the card shows the path OK stores";
        card->Butt_OK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // One call and no more: for an attachment the mail gets no path property and is not saved.
        EXPECT_EQ(mail->calls, QStringList({QStringLiteral("attachment 1 ") + expected}));
        // After OK the list's LINK_ID holds the id of the link just stored, so this reads the row
        // of this very pass.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT PATH FROM T_LINKS WHERE LINK_ID=?"), {links->LINK_ID}),
            QStringList({expected}))
            << "the link names the file written";
        EXPECT_EQ(gActSource, 0);
        EXPECT_FALSE(gActObject);
    }
    // The recording item would have replaced the content with "attachment", so reading "kept"
    // proves that the file was left alone.
    QFile kept(folder + QStringLiteral("/report.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    // Joined to the folder without being reduced, "../x" would have landed here, one level above
    // it.
    EXPECT_FALSE(QFile::exists(home().path(QStringLiteral("x"))));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

// The mail is written to disk on OK and at no earlier point, so a card that is cancelled or closed
// must leave the mail item without a single call.
TEST_P(LinkCardTest, MailIsWrittenOnOkOnlyWhereNoFileIsAndGivenUpOnCancel) {
    const QString folder = home().path(QStringLiteral("mail"));
    QDir().mkpath(folder);
    const QString taken = folder + QStringLiteral("/Mail1.msg");
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    struct Case {
        const char* name;
        QString path;
        // How the card closes.
        enum { Ok, Cancel, CloseBox } how;
        QStringList calls;
    };
    const QString fresh = folder + QStringLiteral("/Mail2.msg");
    // With a file already at the path the saveas call is left out, but the mail still gets its
    // path property and is saved, since the link to that file is stored all the same. Both ways of
    // giving up expect an empty list.
    const Case cases[] = {
        // The file first, then the link, then the mail learns its path.
        {"a new file",
         fresh,
         Case::Ok,
         {QStringLiteral("saveas ") + fresh + " 3", QStringLiteral("property path=") + fresh,
          "save"}},
        {"a file already there",
         taken,
         Case::Ok,
         {QStringLiteral("property path=") + taken, "save"}},
        {"cancel", folder + QStringLiteral("/Mail3.msg"), Case::Cancel, {}},
        {"the close box", folder + QStringLiteral("/Mail4.msg"), Case::CloseBox, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mail = std::make_shared<RecordingMailItem>(QString());
        gActSource = kActSourceMail;
        gActObject = mail;
        fillNewDocument(c.path);
        links->ForceLinkSave = true;
        F_LinkCard* card = showCard(Qt::LeftToRight);
        ASSERT_TRUE(card);
        // close() stands for the window's close box. It bypasses both buttons and must still give
        // up the pending mail and clear the globals as Cancel does.
        if (c.how == Case::CloseBox)
            card->close();
        else
            (c.how == Case::Ok ? card->Butt_OK : card->Butt_CANCEL)->click();
        EXPECT_FALSE(isOpen(Qt::LeftToRight));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(mail->calls, c.calls);
        EXPECT_EQ(gActSource, 0);
        EXPECT_FALSE(gActObject);
    }
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}

// The file has to be written before the link is stored. In the other order a failed write would
// leave a row in T_LINKS that points to nothing.
TEST_P(LinkCardTest, AFileThatCannotBeWrittenLeavesNoLinkAndTheCardOpen) {
    const QString folder = home().path(QStringLiteral("not-made-yet"));
    const struct {
        const char* label;
        int16_t source;
        QString path;
    } cases[] = {
        {"a mail", kActSourceMail, folder + QStringLiteral("/Mail1.eml")},
        {"an attachment", kActSourceAttachment, folder + QStringLiteral("/report.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boxes().clear();
        auto mail = std::make_shared<RecordingMailItem>(QStringLiteral("report.pdf"));
        gActSource = c.source;
        gActObject = mail;
        fillNewDocument(c.path);
        links->ForceLinkSave = true;
        F_LinkCard* card = showCard(Qt::LeftToRight);
        ASSERT_TRUE(card);
        card->Butt_OK->click();
        // Exactly one box is expected, and it must carry the text of the exception thrown by the
        // recording item's write.
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains("cannot write"))
            << boxes().lastText().toStdString();
        EXPECT_TRUE(isOpen(Qt::LeftToRight)) << "the card stays with everything typed";
        EXPECT_TRUE(
            rows(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE PATH=?"), {Variant(c.path)})
                .isEmpty())
            << "no link names a file that was never written";

        // Once the folder is there, OK writes the file and stores its link.
        ASSERT_TRUE(QDir().mkpath(folder));
        // This second OK can write the file only if the failed one left the mail item pending.
        // Clearing the globals on failure would store a link without a file.
        card->Butt_OK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(isOpen(Qt::LeftToRight));
        EXPECT_TRUE(QFile::exists(c.path));
        EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS WHERE PATH=?"), {Variant(c.path)}),
                  QStringList{c.path});
        EXPECT_EQ(gActSource, 0);
        // Takes the folder away again, so that the next case also starts with a path that cannot
        // be written.
        QDir(folder).removeRecursively();
    }
}

// While a message box is up, its event loop still delivers clicks and keys to the card, in the
// middle of the card's own OK. Closing or deleting the card then would pull it away under the
// running handler, so it has to hold until the box is answered.
TEST_P(LinkCardTest, TheCardHoldsWhileABoxOfItsOkIsUp) {
    // What the user does on the card (or the window manager to it) before
    // answering the box its OK showed.
    using Act = std::function<void(F_LinkCard&)>;
    const Act ok = [](F_LinkCard& c) { c.Butt_OK->click(); };
    const Act cancel = [](F_LinkCard& c) { c.Butt_CANCEL->click(); };
    const Act closeBox = [](F_LinkCard& c) { c.close(); };
    const Act escape = [](F_LinkCard& c) { QTest::keyClick(c.LINK_NAME, Qt::Key_Escape); };
    const struct {
        const char* label;
        std::vector<Act> acts;
    } orders[] = {
        {"OK again, then Cancel", {ok, cancel}},
        {"Cancel", {cancel}},
        {"the close box", {closeBox}},
        {"Esc", {escape}},
        {"OK again, then the close box", {ok, closeBox}},
        {"Cancel, then OK again", {cancel, ok}},
    };
    const QString missing = home().path(QStringLiteral("no-folder"));
    // The two boxes OK shows before anything is stored; each leaves the card open.
    const struct {
        const char* label;
        const char* box;
        std::function<F_LinkCard*()> open;
    } boxes_[] = {
        {"a link deleted meanwhile", "no longer in the database",
         [this]() -> F_LinkCard* {
             const int32_t id = addLink(QStringLiteral("gone"), QStringLiteral("/docs/gone.pdf"));
             F_LinkCard* card = showStoredCard(id);
             // The edit is needed: a card without one writes only its topics, and OK would not
             // reach for the link's row that is about to be deleted.
             if (card)
                 card->LINK_NAME->setText(QStringLiteral("edited"));
             exec(QStringLiteral("DELETE FROM T_LINKS WHERE LINK_ID=?"), {Variant(id)});
             return card;
         }},
        {"a mail that cannot be written", "cannot write",
         [&]() -> F_LinkCard* {
             gActSource = kActSourceMail;
             gActObject = std::make_shared<RecordingMailItem>(QString());
             // The folder is not created anywhere in this test, so writing the mail fails each
             // time and OK ends in its box.
             fillNewDocument(missing + QStringLiteral("/Mail1.eml"));
             links->ForceLinkSave = true;
             return showCard(Qt::LeftToRight);
         }},
    };
    for (const auto& b : boxes_) {
        // Each of the two boxes is met with each of the six orders, twelve runs in all, and every
        // run opens a card of its own.
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(b.label) + ", " + order.label);
            boxes().clear();
            F_LinkCard* card = b.open();
            ASSERT_TRUE(card);
            // A QPointer turns null when its object is deleted, so it can tell that the card went,
            // where the plain pointer would be left dangling.
            const QPointer<F_LinkCard> alive(card);
            // This only arms the callback. It runs inside the click on OK below, at the moment the
            // box comes up, while that click's handler is still on the stack.
            boxes().whileNextBoxUp([&] {
                for (const Act& act : order.acts)
                    if (alive)
                        act(*alive);
                // As the box's own event loop would.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            });
            card->Butt_OK->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            ASSERT_TRUE(alive) << "the card went while its OK ran";
            EXPECT_TRUE(isOpen(Qt::LeftToRight));
            // A second text would mean that an OK pressed during the box had started another save,
            // nested in the first.
            EXPECT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
            EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(b.box)))
                << boxes().lastText().toStdString();
            // Both buttons must work again after the box, or the user would be left with a card
            // that can be neither stored nor given up.
            EXPECT_TRUE(card->Butt_OK->isEnabled() && card->Butt_CANCEL->isEnabled());

            // Answered, the card closes as ever.
            card->Butt_CANCEL->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Only now may the card be gone, and the pending mail with it.
            EXPECT_FALSE(alive);
            EXPECT_EQ(gActSource, 0);
            EXPECT_FALSE(gActObject);
        }
    }
    EXPECT_TRUE(rows(QStringLiteral("SELECT NAME FROM T_LINKS")).isEmpty()) << "nothing stored";
}

// The reverse nesting of the test before: Esc has put up its question, and OK is pressed while
// that is still open. OK stores and closes at once, but the Esc handler has yet to return, so the
// card may be deleted only after that.
TEST_P(LinkCardTest, OkWhileTheEscQuestionIsUpStoresAndTheCardGoesAfterwards) {
    const int32_t id = addLink(QStringLiteral("first"), QStringLiteral("/docs/first.pdf"));
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    const QPointer<F_LinkCard> alive(card);
    card->LINK_NAME->setText(QStringLiteral("edited"));
    boxes().clear();
    // The answer is laid down before the key is sent, because sendEvent() does not return until
    // the question has been shown and answered.
    boxes().answer(vbYes);
    boxes().whileNextBoxUp([&] {
        alive->Butt_OK->click();
        // Flushing deletes at this point is the critical step: a card already marked for deletion
        // would vanish here, under the Esc handler that is still running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The question is the one text expected, so OK raised no box of its own, and neither did the
    // close that follows the answer.
    EXPECT_EQ(boxes().texts(), QStringList{QString::fromLatin1(EscapeCloser::kQuestion)});
    EXPECT_FALSE(alive);
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE LINK_ID=?"), {Variant(id)}),
              QStringList{"edited"});
}

// U+202E makes what follows it read from right to left, so "fdp.exe" appears as "exe.pdf" and
// hides the real ending. Both it and the invisible U+200B at the end must be dropped on the way to
// the row, while the remaining letters keep their order: "invoicefdp.exe".
TEST_P(LinkCardTest, ATypedNameIsStoredWithoutCharactersThatTurnIt) {
    fillNewDocument(QStringLiteral("/docs/payment.exe"));
    F_LinkCard* card = showCard(Qt::LeftToRight);
    ASSERT_TRUE(card);
    // Shown as "invoiceexe.pdf" with the override in it.
    card->LINK_NAME->setText(QStringLiteral("invoice\u202Efdp.exe\u200B"));
    boxes().clear();
    card->Butt_OK->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE PATH='/docs/payment.exe'")),
              QStringList{QStringLiteral("invoicefdp.exe")});
    // Told once, naming the first character that went.
    ASSERT_EQ(boxes().texts().size(), 1) << boxes().texts().join('\n').toStdString();
    // Two characters were removed, but there is a single box, and it names the earlier one.
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("U+202E")));
}

// A name that shows as nothing, or that breaks the row it is shown in, is
// refused with the character named; the card stays open with it and nothing
// is stored.
TEST_P(LinkCardTest, ATypedNameOfBlanksOrWithAControlCharacterIsRefused) {
    struct Case {
        const char16_t* name;
        const char* told;
    };
    // Where a name holds several such characters the first is the one told: "line\r\nbreak" is
    // reported as U+000D. U+007F and U+0085 lie outside the range below U+0020 and have to be
    // caught as well.
    const Case cases[] = {
        {u"   ", "only blanks"},   {u"a\tb", "U+0009"},          {u"line\r\nbreak", "U+000D"},
        {u"bell\u0007", "U+0007"}, {u"esc\u001B[31m", "U+001B"}, {u"del\u007F", "U+007F"},
        {u"c1\u0085", "U+0085"},
    };
    fillNewDocument(QStringLiteral("/docs/typed.pdf"));
    F_LinkCard* card = showCard(Qt::LeftToRight);
    ASSERT_TRUE(card);
    // One card goes through all the names, so each refusal must also leave it able to take the
    // next one.
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        card->LINK_NAME->setText(name);
        boxes().clear();
        card->Butt_OK->click();
        ASSERT_TRUE(isOpen(Qt::LeftToRight)) << "the card stays open";
        // The refused name stays as typed, so that the user can correct it instead of entering it
        // again.
        EXPECT_EQ(card->LINK_NAME->text(), name);
        ASSERT_EQ(boxes().texts().size(), 1);
        EXPECT_TRUE(boxes().lastText().contains(QString::fromLatin1(c.told)))
            << boxes().lastText().toStdString();
        EXPECT_TRUE(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE PATH='/docs/typed.pdf'"))
                        .isEmpty());
    }
}

// The box has the opposite sense of the setting: checked means that cards are not raised. The
// first click therefore turns raising off and stores INACTIVE, the second turns it on and stores
// ACTIVE, and the running host has to follow along with the registry.
TEST_P(LinkCardTest, AutoRaiseCheckBoxStoresTheSetting) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    F_LinkCard* card = showStoredCard(id);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->CardAutoraise_chk->isChecked()) << "raising is on";
    // The default "missing" tells a key that was not written from one with another value.
    EXPECT_EQ(clsIniFile(DefaultIniPath())
                  .GetIniString(QStringLiteral("DocumentCard"), QStringLiteral("FirstTab"),
                                QStringLiteral("missing")),
              QStringLiteral("1"))
        << "the card asks for its first tab";
    card->CardAutoraise_chk->click();
    EXPECT_FALSE(host->autoRaise);
    EXPECT_EQ(RegGetAutoShowLinkCard(), QStringLiteral("INACTIVE"));
    card->CardAutoraise_chk->click();
    EXPECT_TRUE(host->autoRaise);
    EXPECT_EQ(RegGetAutoShowLinkCard(), QStringLiteral("ACTIVE"));
}

// Opens the same link in both directions and compares positions rather than looks: whatever stands
// left of its box in one card must stand right of it in the other.
TEST_P(LinkCardTest, RightToLeftCardMirrorsTheLeftToRightOne) {
    const int32_t id = addLink(QStringLiteral("memo"), QStringLiteral("/docs/memo.pdf"));
    exec(QStringLiteral("UPDATE T_LINKS SET teudat_z='4711', profession=1 WHERE LINK_ID=?"),
         {Variant(id)});
    F_LinkCard* left = showStoredCard(id, Qt::LeftToRight);
    F_LinkCard* right = showStoredCard(id, Qt::RightToLeft);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->objectName(), QStringLiteral("frm_DocCard_E"));
    EXPECT_EQ(right->objectName(), QStringLiteral("frm_DocCard_H"));
    EXPECT_EQ(left->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(right->layoutDirection(), Qt::RightToLeft);

    // Each label stands before its box in its reading direction.
    struct Pair {
        // The getters take the card as an argument instead of capturing one, so a single table
        // serves both cards and the lambdas convert to plain function pointers.
        QWidget* (*label)(F_LinkCard&);
        QWidget* (*box)(F_LinkCard&);
    };
    const Pair pairs[] = {
        {[](F_LinkCard& f) -> QWidget* { return f.LINK_NAME_Lbl; },
         [](F_LinkCard& f) -> QWidget* { return f.LINK_NAME; }},
        {[](F_LinkCard& f) -> QWidget* { return f.LINK_USER_lbl; },
         [](F_LinkCard& f) -> QWidget* { return f.LINK_USER; }},
        {[](F_LinkCard& f) -> QWidget* { return f.Label1; },
         [](F_LinkCard& f) -> QWidget* { return f.cbcAuthors; }},
        {[](F_LinkCard& f) -> QWidget* { return f.Lbl_FOLDER_NAME; },
         [](F_LinkCard& f) -> QWidget* { return f.cmdShowTree; }},
    };
    for (const Pair& p : pairs) {
        // x() counts from the parent's left edge even in a right-to-left layout, so the comparison
        // simply turns round for the mirrored card.
        EXPECT_LT(p.label(*left)->x(), p.box(*left)->x())
            << p.label(*left)->objectName().toStdString();
        EXPECT_GT(p.label(*right)->x(), p.box(*right)->x())
            << p.label(*right)->objectName().toStdString();
    }
    EXPECT_EQ(right->XTab5->tabText(0), QStringLiteral("נתוני מסמך"));
    EXPECT_EQ(left->XTab5->tabText(0), QStringLiteral("Document data"));
    EXPECT_TRUE(right->LINK_USER_lbl->alignment() & Qt::AlignRight);

    // The custom fields: Hebrew labels on the right of their editors.
    const auto labelOf = [](F_LinkCard& card, const QString& text) -> QLabel* {
        // Searches by the text shown, since the caption differs with the language. isVisibleTo()
        // asks whether the label would show inside the field panel, which also holds while the
        // panel's tab is not in front; isVisible() would be false then.
        for (QLabel* l : card.CtlCustomFields->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(card.CtlCustomFields))
                return l;
        return nullptr;
    };
    QLabel* hebrew = labelOf(*right, QStringLiteral("מקצוע"));
    QLabel* english = labelOf(*left, QStringLiteral("profession"));
    ASSERT_TRUE(hebrew && english);
    QWidget* rightEditor = editorOf(*right, QStringLiteral("profession"));
    QWidget* leftEditor = editorOf(*left, QStringLiteral("profession"));
    ASSERT_TRUE(rightEditor && leftEditor);
    EXPECT_GT(hebrew->x(), rightEditor->x());
    EXPECT_LT(english->x(), leftEditor->x());
    // The mirrored card must not reverse the content: the digits still read 4711.
    EXPECT_EQ(qobject_cast<QLineEdit*>(editorOf(*right, QStringLiteral("teudat_z")))->text(),
              QStringLiteral("4711"));

    for (F_LinkCard* card : {left, right}) {
        // A widget on a hidden tab would not be in the picture, so the tab is brought to the front
        // before each grab: index 0 for the document data, index 3 for the custom fields.
        card->XTab5->setCurrentIndex(0);
        EXPECT_TRUE(screenshots::save(card->grab().toImage(),
                                      card->objectName() + QStringLiteral("_data")));
        card->XTab5->setCurrentIndex(3);
        EXPECT_TRUE(screenshots::save(card->grab().toImage(),
                                      card->objectName() + QStringLiteral("_fields")));
    }
}

// A card that is open keeps its link and its unsaved input when another link is handed over.
// Refilling it would lose the typed note or, worse, store it with the wrong link.
TEST_P(LinkCardTest, SecondHandOverLeavesTheOpenCardAsItWas) {
    const int32_t first = addLink(QStringLiteral("first"), QStringLiteral("/docs/1.pdf"));
    const int32_t second = addLink(QStringLiteral("second"), QStringLiteral("/docs/2.pdf"));
    F_LinkCard* card = showStoredCard(first);
    ASSERT_TRUE(card);
    card->LINK_NOTE->setPlainText(QStringLiteral("typed"));
    // The same pointer comes back, so the caller gets the open card still showing the first link
    // and not a card for the second.
    EXPECT_EQ(showStoredCard(second), card);
    EXPECT_EQ(card->LINK_NAME->text(), QStringLiteral("first"));
    card->Butt_OK->click();
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME, NOTE FROM T_LINKS ORDER BY LINK_ID")),
              QStringList({"first|typed", "second|<null>"}));
}

// The card saves through the list that opened it, so it has to share ownership of that list.
// Otherwise closing the window that asked would leave the card without the means to store.
TEST_P(LinkCardTest, ACardOutlivingTheListThatOpenedItStillStores) {
    const int32_t stored = addLink(QStringLiteral("stored"), QStringLiteral("/docs/s.pdf"));
    F_LinkCard* card = showStoredCard(stored);
    ASSERT_TRUE(card);
    // The window that asked goes, and its list and list control with it.
    const std::weak_ptr<cLinkList> opener = links;
    // Gives up the fixture's own share. With the list control gone too, the save has no row on
    // screen to bring up to date and must cope with that.
    links.reset();
    list.reset();
    EXPECT_FALSE(opener.expired()) << "the open card holds the list";
    card->LINK_NAME->setText(QStringLiteral("renamed"));
    card->Butt_OK->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_FALSE(isOpen(Qt::LeftToRight));
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE LINK_ID=?"), {Variant(stored)}),
              QStringList{"renamed"});

    // A new document too, though the list asked to show it.
    links = std::make_shared<cLinkList>();
    fillNewDocument(QStringLiteral("/docs/new.pdf"));
    card = showCard(Qt::LeftToRight);
    ASSERT_TRUE(card);
    // Dropped after the card is shown and before OK, so the new document can be stored only
    // through the share that the card holds.
    links.reset();
    card->Butt_OK->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // Nothing was typed, so the name is the one that came with the document handed over.
    EXPECT_EQ(rows(QStringLiteral("SELECT NAME FROM T_LINKS WHERE PATH='/docs/new.pdf'")),
              QStringList{"scan"});
    // The cards' shares end with the cards themselves, so the deferred deletes have to run before
    // the list can be expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opener.expired()) << "the closed card let the list go";
}

// TEST_P bodies run only for the parameters that a suite is instantiated with. The tests above
// therefore must not depend on one engine; where the way to provoke a failure differs, they ask
// isServer().
TALLYBOOK_DB_ENGINES(LinkCardTest);
