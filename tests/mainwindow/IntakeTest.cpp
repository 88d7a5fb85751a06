#include "PaneFixture.h"

#include "ScriptedWord.h"
#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/WatchFolder.h"
#include "app/docmodel/cLinkList.h"
#include "app/docmodel/cRecent.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/integration/clsWord.h"
#include "app/mainwindow/NewFileIntake.h"
#include "app/mainwindow/ProgramConstants.h"
#include "app/mainwindow/ShellMessageQueue.h"
#include "controls/interproc/InterProc.h"
#include "controls/shellpath/ItemIdList.h"
#include "controls/shellwatch/OrrisbellConstants.h"
#include "controls/shellwatch/Orriswatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

namespace {

constexpr int32_t kIntakeFolder = 5;
constexpr int32_t kOtherFolder = 6;

// A mail item as the mail program hands it over.
class MailDouble : public IOutlookMailItem {
public:
    QString text = QStringLiteral("Re: the lease (v2)");
    QString body;
    QStringList attachments;
    QMap<QString, QString> properties;
    QStringList calls;

    void SetUserProperty(const QString& name, const QString& value) override {
        properties[name] = value;
    }
    void Save() override { calls << "Save"; }
    void SaveAs(const QString& path, int format) override {
        calls << QStringLiteral("SaveAs %1 %2").arg(path).arg(format);
    }
    int AttachmentCount() const override { return static_cast<int>(attachments.size()); }
    QString AttachmentFileName(int index) const override { return attachments.value(index - 1); }
    void AttachmentSaveAsFile(int index, const QString& path) override {
        calls << QStringLiteral("Attachment %1 %2").arg(index).arg(path);
    }
    QString Text() const override { return text; }
    QString Body() const override { return body; }
    bool HasUserProperty(const QString& name) const override { return properties.contains(name); }
    void AddUserProperty(const QString& name, int type) override {
        calls << QStringLiteral("AddProperty %1 %2").arg(name).arg(type);
        properties.insert(name, QString());
    }
    QString UserPropertyValue(const QString& name) const override { return properties.value(name); }
};

class IntakeTest : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addFolderRow(kIntakeFolder, QStringLiteral("Inbox"));
        addFolderRow(kOtherFolder, QStringLiteral("Archive"));
        RegSetAutoFolder(QString::number(kIntakeFolder));
        RegSetAutoShowLinkCard(QStringLiteral("ACTIVE"));
        now = QDateTime::currentDateTime();
    }

    // The window over a clock the test moves, with a word processor double.
    void startIntake(const std::function<void(MainWindowServices&)>& adjust = {}) {
        w = makeWindow([&](MainWindowServices& s) {
            s.now = [this] { return now; };
            s.newWord = [this] { return MakeInstalledWord(office); };
            s.showOutlookAttachments = [this] { ++attachmentLists; };
            if (adjust)
                adjust(s);
        });
        w->Form_Load();
        w->resize(1000, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // A file reported created, its log row written.
    void created(const QString& path) {
        w->QSpyActX_ShellUpdated(QItemCreated, QString(), path, {}, QString(), QString(), {});
        w->newFileIntake().Flush();
    }

    static F_LinkCard* card() {
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    }
    static void closeCard() {
        if (F_LinkCard* c = card())
            c->Butt_CANCEL->click();
    }
    QStringList links() {
        return rows(QStringLiteral("SELECT FOLDER_ID, NAME, PATH FROM T_LINKS ORDER BY LINK_ID"));
    }
    // The links in the watch folder (the test stores its own elsewhere).
    QStringList newLinks() {
        return rows(QStringLiteral("SELECT FOLDER_ID, NAME, PATH FROM T_LINKS WHERE FOLDER_ID=? "
                                   "ORDER BY LINK_ID"),
                    {Variant(kIntakeFolder)});
    }
    cLinkList& record() { return w->O_LinkList(); }

    QDateTime now;
    std::shared_ptr<ScriptedWordOffice> office = std::make_shared<ScriptedWordOffice>();

    // The word processor running with this document open, attached.
    void attachWord(const QString& path) {
        office->state.startupPath = QDir(home().home()).filePath(QStringLiteral("word-startup"));
        QDir().mkpath(office->state.startupPath);
        if (!office->running)
            office->Start();
        office->running->OpenDocument(path);
        if (!w->oWordDocs()->IsWordSubclassed()) {
            ASSERT_TRUE(w->oWordDocs()->SubClassWordApplication());
        }
    }

    int attachmentLists = 0;
};

TEST_P(IntakeTest, NewWatchedFileIsLoggedAndRaisesItsCardInTheWatchFolderUntilSaved) {
    const QString folder = QFileInfo(file(QStringLiteral("keep.txt"))).path();
    addLinkWithId(901, kOtherFolder, QStringLiteral("old"), folder + "/keep.txt");
    exec(QStringLiteral("UPDATE T_LINKS SET NO=41 WHERE LINK_ID=901"));
    startIntake([&](MainWindowServices& s) {
        s.shellWatchRoots = [folder] { return QStringList{folder}; };
    });
    // The list on show is another folder: the number follows its largest.
    clickNode(node(kOtherFolder));
    ASSERT_TRUE(pumpUntil([&] { return w->QSpyActX->IsWatchReady(); }));

    const QString path = file(QStringLiteral("report.txt"));
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    // The row follows within a moment, with the others of its run.
    EXPECT_TRUE(pumpUntil([&] { return !docLog().isEmpty(); }));
    EXPECT_EQ(docLog(), QStringList{path + "|" + gWindowsUserName.toString() + "|" +
                                    gComputerName.toString()});
    EXPECT_TRUE(w->isMinimized());
    EXPECT_EQ(record().FOLDER_ID.toInt(), kIntakeFolder);
    EXPECT_EQ(record().No.toInt(), 42) << "one more than the largest number shown";
    EXPECT_EQ(record().Name.toString(), QStringLiteral("report"));
    EXPECT_EQ(record().path.toString(), path);
    EXPECT_FALSE(record().RefreshOnNewLink);
    EXPECT_EQ(gActSource, 1);
    EXPECT_EQ(links().size(), 1) << "nothing stored before the card is confirmed";

    card()->Butt_OK->click();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(newLinks(), QStringList{QStringLiteral("%1|report|%2").arg(kIntakeFolder).arg(path)});
}

TEST_P(IntakeTest, FiltersDropRepeatedOpenedOldAndUnwatchedFiles) {
    startIntake();
    const QString path = file(QStringLiteral("a.txt"));
    created(path);
    ASSERT_TRUE(card());
    closeCard();
    // Reported again within two minutes: neither logged nor captured.
    now = now.addSecs(119);
    created(path);
    EXPECT_FALSE(card());
    EXPECT_EQ(docLog().size(), 1);
    // Two minutes after the first report it counts as new again.
    now = now.addSecs(1);
    created(path);
    EXPECT_TRUE(card());
    closeCard();
    EXPECT_EQ(docLog().size(), 2);

    // A document the program opened itself.
    const QString opened = file(QStringLiteral("opened.txt"));
    w->O_RecentDoc().AddEvent(Variant(opened));
    created(opened);
    EXPECT_FALSE(card());
    EXPECT_EQ(docLog().size(), 2);

    // Moved into view from long ago, or of a type not watched: a log row only.
    now = now.addSecs(11 * 60);
    created(file(QStringLiteral("old.txt")));
    EXPECT_FALSE(card());
    EXPECT_EQ(docLog().size(), 3);
    created(file(QStringLiteral("data.bin")));
    EXPECT_FALSE(card());
    EXPECT_EQ(docLog().size(), 4);

    // Not files at all: nothing.
    const struct {
        const char* what;
        QString path;
    } nothing[] = {{"missing", home().path(QStringLiteral("files/gone.txt"))},
                   {"folder", QFileInfo(path).path()},
                   {"invalid character", QFileInfo(path).path() + "/a?.txt"},
                   {"empty", QString()}};
    for (const auto& c : nothing) {
        created(c.path);
        EXPECT_FALSE(card()) << c.what;
    }
    EXPECT_EQ(docLog().size(), 4);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    EXPECT_EQ(links().size(), 0);
}

TEST_P(IntakeTest, WatchedExtensionsMatchInAnyLetterCase) {
    startIntake();
    for (const char* name : {"a.TXT", "b.Pdf", "c.doc"}) {
        created(file(QString::fromLatin1(name)));
        EXPECT_TRUE(card()) << name;
        closeCard();
    }
    exec(QStringLiteral("UPDATE t_file_types SET capture_events=0 WHERE ftype_ext='DOC'"));
    created(file(QStringLiteral("d.doc")));
    EXPECT_FALSE(card());
}

TEST_P(IntakeTest, AutoRaiseOffOnlyLogsWhileTheWordButtonStillShowsTheCard) {
    RegSetAutoShowLinkCard(QStringLiteral("INACTIVE"));
    startIntake();
    const QString path = file(QStringLiteral("letter.odt"));
    created(path);
    EXPECT_FALSE(card());
    EXPECT_EQ(docLog().size(), 1);

    // The word processor's card button skips the recent, type and age tests
    // and writes no log row.
    attachWord(path);
    w->oWordDocs_CustomWordButtonClicked(1);
    ASSERT_TRUE(card());
    EXPECT_EQ(record().path.toString(), path);
    EXPECT_EQ(gActSource, 2);
    EXPECT_EQ(docLog().size(), 1);
    closeCard();

    // With no PDF printer set, the box names the setting to change.
    RegSetPdfPrinter(QString());
    w->oWordDocs_CustomWordButtonClicked(2);
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains("Chose PDF Printer for Word toolbar button"))
        << boxes().lastText().toStdString();
    EXPECT_TRUE(office->state.printed.isEmpty());
    boxes().clear();
    RegSetPdfPrinter(QStringLiteral("Pdf Factory"));
    w->oWordDocs_CustomWordButtonClicked(2);
    w->oWordDocs_CustomWordButtonClicked(3);
    EXPECT_EQ(office->state.printed, QStringList{path + QStringLiteral("@Pdf Factory")});
    EXPECT_EQ(office->state.scansInserted, 1);
    // Without an open document, or without macros, the buttons do nothing.
    office->state.documents.clear();
    office->state.activeDocument = 0;
    w->oWordDocs_CustomWordButtonClicked(2);
    w->oWordDocs()->UnSubclassWord();
    office->macroSupport = false;
    attachWord(path);
    w->oWordDocs_CustomWordButtonClicked(1);
    w->oWordDocs_CustomWordButtonClicked(3);
    EXPECT_EQ(office->state.printed.size(), 1);
    EXPECT_EQ(office->state.scansInserted, 1);
    EXPECT_FALSE(card());
}

TEST_P(IntakeTest, WithoutAWatchFolderEveryRoadToANewDocumentSaysSo) {
    // Without any folder there is none to be the watch folder.
    exec(QStringLiteral("DELETE FROM T_FOLDERS"));
    startIntake();
    ASSERT_EQ(gWatchFolderId, 0);
    const QString path = file(QStringLiteral("b.txt"));
    const QString message = QStringLiteral("Not Defined Default Folder, Operation Canceled");
    created(path);
    attachWord(path);
    w->oWordDocs_CustomWordButtonClicked(1);
    w->ResponceToDocPathInput(Variant(file(QStringLiteral("c.pdf"))), false);
    EXPECT_EQ(boxes().texts(), (QStringList{message, message, message}));
    EXPECT_FALSE(card());
    EXPECT_EQ(gActSource, 0);
    // A link that exists needs no folder.
    addLinkWithId(903, kOtherFolder, QStringLiteral("known"), path);
    boxes().clear();
    w->ResponceToDocPathInput(Variant(path), false);
    EXPECT_TRUE(boxes().texts().isEmpty());
    ASSERT_TRUE(card());
    EXPECT_EQ(record().LINK_ID.toInt(), 903);
}

TEST_P(IntakeTest, AnExistingLinkShowsItsOwnCardAndPathsTravelAsValues) {
    const QString path = file(QStringLiteral("O'Brien's \"notes\".txt"));
    addLinkWithId(907, kOtherFolder, QStringLiteral("notes"), path);
    exec(QStringLiteral("UPDATE T_LINKS SET NO=12, NOTE='kept' WHERE LINK_ID=907"));
    startIntake();
    EXPECT_EQ(w->ResponceToDocPathInput(Variant(path), false), 0);
    ASSERT_TRUE(card());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(record().LINK_ID.toInt(), 907);
    EXPECT_EQ(record().FOLDER_ID.toInt(), kOtherFolder);
    EXPECT_EQ(record().No.toInt(), 12);
    EXPECT_EQ(record().NOTE.toString(), QStringLiteral("kept"));
    closeCard();

    // A new path with the characters that would break a statement literal.
    const QString other = file(QStringLiteral("x' OR '1'='1.pdf"));
    w->ResponceToDocPathInput(Variant(other), true);
    ASSERT_TRUE(card());
    EXPECT_TRUE(record().LINK_ID.isNull());
    EXPECT_EQ(record().path.toString(), other);
    card()->Butt_OK->click();
    EXPECT_EQ(links().size(), 2);
    EXPECT_EQ(newLinks(),
              QStringList{QStringLiteral("%1|x' OR '1'='1|%2").arg(kIntakeFolder).arg(other)});
}

TEST_P(IntakeTest, MailAndAttachmentButtonsNameTheirFilesInsideTheStorageFolder) {
    const QString storage = home().path(QStringLiteral("mail"));
    QDir().mkpath(storage);
    RegSetMsOutlookStorage(storage);
    startIntake();
    gHasOutlook2000 = true;
    gOutlookToolbarOn = true;

    auto mail = std::make_shared<MailDouble>();
    mail->body = QString(1200, QLatin1Char('b'));
    w->objOutlookHolder_MailItemBtnClick(mail);
    ASSERT_TRUE(card());
    EXPECT_EQ(record().path.toString(), storage + "/Mail1.eml");
    EXPECT_EQ(record().NOTE.toString(), QString(1000, QLatin1Char('b')));
    EXPECT_TRUE(record().ForceLinkSave);
    EXPECT_EQ(gActSource, kActSourceMail);
    EXPECT_EQ(mail->calls, QStringList{"AddProperty path 1"});
    card()->Butt_OK->click();
    EXPECT_EQ(mail->properties.value("path"), storage + "/Mail1.eml");

    // Saved before: its path finds its link.
    w->objOutlookHolder_MailItemBtnClick(mail);
    ASSERT_TRUE(card());
    EXPECT_FALSE(record().LINK_ID.isNull());
    closeCard();

    // An attachment's name from the sender keeps only its base name.
    auto attached = std::make_shared<MailDouble>();
    attached->attachments = {QStringLiteral("../x")};
    w->objOutlookHolder_MailAtchBtnClick(attached);
    ASSERT_TRUE(card());
    const QString expected = storage + "/" + now.date().toString("dd-MM-yyyy") + "~Retheleasev2~x";
    EXPECT_EQ(record().path.toString(), expected);
    EXPECT_TRUE(record().NOTE.isNull());
    EXPECT_EQ(record().ACTION, 4);
    card()->Butt_OK->click();
    EXPECT_EQ(attached->calls, QStringList{"Attachment 1 " + expected});

    // None: nothing; several: the attachment list, no card.
    attached->attachments.clear();
    w->objOutlookHolder_MailAtchBtnClick(attached);
    attached->attachments = {"a.pdf", "b.pdf", "c.pdf"};
    w->objOutlookHolder_MailAtchBtnClick(attached);
    EXPECT_EQ(attachmentLists, 1);
    EXPECT_EQ(gActObject, attached);
    EXPECT_FALSE(card());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(IntakeTest, TheSenderHandsAPathToTheRunningWindow) {
    startIntake();
    // Shown as "sentexe.pdf" by a file manager.
    const QString path = file(QStringLiteral("sent\u202Efdp.exe"));
    QProcess sender;
    sender.start(QStringLiteral(TALLYBOOK_SEND), {path});
    ASSERT_TRUE(sender.waitForStarted());
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return sender.state() == QProcess::NotRunning; }));
    EXPECT_EQ(sender.exitCode(), 0);
    EXPECT_EQ(record().path.toString(), path);
    EXPECT_EQ(record().Name.toString(), QStringLiteral("sentfdp")) << "the name shows what it is";
    EXPECT_EQ(gActSource, 0);
    EXPECT_FALSE(w->isMinimized()) << "a request of another program is no stand-alone card";
    EXPECT_EQ(docLog().size(), 0);
}

// The word processor's card button, sent as its macro sends it, on a
// document opened from a web address and on one whose file was moved away
// while it was open: a card (the one the plain sender's request for the same
// address gets) or a box that says why, never nothing.
TEST_P(IntakeTest, TheWordProcessorsCardButtonEndsInACardOrABoxThatSaysWhy) {
    startIntake();
    const QString kept = file(QStringLiteral("kept.odt"));
    attachWord(kept);
    const auto send = [&](const QStringList& arguments, QString* error = nullptr) {
        QProcess sender;
        sender.start(QStringLiteral(TALLYBOOK_SEND), arguments);
        EXPECT_TRUE(sender.waitForStarted());
        EXPECT_TRUE(pumpUntil([&] { return sender.state() == QProcess::NotRunning; }));
        if (error)
            *error = QString::fromUtf8(sender.readAllStandardError()).trimmed();
        return sender.exitCode();
    };
    const auto click = [&](const QString& document, QString* error = nullptr) {
        return send({"--message", "1081", "--lparam", "1", document}, error);
    };

    // From the web: the address's own card, as the plain sender's.
    const QString address = QStringLiteral("https://example.org/minutes/Board%20Minutes.odt");
    EXPECT_EQ(click(address), 0);
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    const QStringList byWord{record().path.toString(), record().Name.toString(),
                             QString::number(record().FOLDER_ID.toInt())};
    EXPECT_EQ(byWord.front(), address);
    EXPECT_EQ(gActSource, 2);
    closeCard();
    w->showNormal();
    EXPECT_EQ(send({address}), 0);
    ASSERT_TRUE(pumpUntil([&] { return card() != nullptr; }));
    EXPECT_EQ((QStringList{record().path.toString(), record().Name.toString(),
                           QString::number(record().FOLDER_ID.toInt())}),
              byWord);
    closeCard();
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();

    // Moved away while open: the click is refused with the reason, which
    // Writer's box shows; no card, nothing waits in the program.
    const QString gone = file(QStringLiteral("moved away.odt"));
    ASSERT_TRUE(QFile::rename(gone, gone + QStringLiteral(".elsewhere")));
    QString error;
    EXPECT_EQ(click(gone, &error), 1);
    EXPECT_TRUE(error.endsWith(clsWord::RefusalText(clsWord::Refusal::FileGone)))
        << error.toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(card());
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
    // Moved just after the click was taken: the program's box says so.
    w->oWordDocs_CustomWordButtonClicked(1, gone);
    EXPECT_FALSE(card());
    EXPECT_EQ(boxes().texts(), QStringList{clsWord::RefusalText(clsWord::Refusal::FileGone)});
    EXPECT_TRUE(newLinks().isEmpty());
}

TEST_P(IntakeTest, ARequestArrivingDuringATickIsServedAndOthersAreBounded) {
    startIntake();
    w->TimerEventProcessor.stop();
    const QString first = file(QStringLiteral("first.pdf"));
    const QString second = file(QStringLiteral("second.pdf"));
    // The card pumps messages as it opens: a request arrives meanwhile.
    bool sent = false;
    for (auto direction : {Qt::LeftToRight, Qt::RightToLeft})
        RegisterDocCardForm(direction, [&](Qt::LayoutDirection) {
            if (!sent) {
                sent = true;
                emit w->InterProc1->DataReceived(0, QString(), 1, second);
            }
            return std::make_unique<QWidget>();
        });
    // The card each request shows is closed before the next tick.
    const auto closeCards = [] {
        for (auto direction : {Qt::LeftToRight, Qt::RightToLeft})
            delete LoadedDocCardForm(direction);
    };
    w->InterProc1_DataReceived(0, QString(), 2, QStringLiteral("kept for a while"));
    w->InterProc1_DataReceived(0, QString(), 1, first);
    w->TimerEventProcessor_Timer();
    EXPECT_EQ(record().path.toString(), first);
    ASSERT_EQ(w->colShellMessages().Count(), 2u);
    EXPECT_EQ(w->colShellMessages().Waiting().front().ShellParam, 2) << "carried over first";
    closeCards();
    w->TimerEventProcessor_Timer();
    EXPECT_EQ(record().path.toString(), second);
    EXPECT_EQ(w->colShellMessages().Count(), 1u);

    // Ten thousand requests nobody serves, and texts no path can be.
    for (int i = 0; i < 10000; ++i)
        w->InterProc1_DataReceived(0, QString(), 7, QString::number(i));
    w->InterProc1_DataReceived(0, QString(), 1, QString(5000, QLatin1Char('a')));
    EXPECT_LE(w->colShellMessages().Count(), ShellMessageQueue::kMaxWaiting);
    w->TimerEventProcessor_Timer();
    EXPECT_LE(w->colShellMessages().Count(), ShellMessageQueue::kMaxCarried);
    // They do not block a later request, and go once they waited too long.
    const QString third = file(QStringLiteral("third.pdf"));
    w->InterProc1_DataReceived(0, QString(), 1, third);
    now = now.addSecs(ShellMessageQueue::kCarriedSeconds);
    closeCards();
    w->TimerEventProcessor_Timer();
    EXPECT_EQ(record().path.toString(), third);
    EXPECT_EQ(w->colShellMessages().Count(), 0u);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(IntakeTest, DocumentsArrivingWhileACardIsOpenEachGetTheirCardInTurn) {
    const QString storage = home().path(QStringLiteral("mail"));
    QDir().mkpath(storage);
    RegSetMsOutlookStorage(storage);
    startIntake();
    w->TimerEventProcessor.stop();
    gHasOutlook2000 = true;
    gOutlookToolbarOn = true;
    const QString a = file(QStringLiteral("a.pdf"));
    const QString b = file(QStringLiteral("b.pdf"));
    // Two paths sent together, as a file manager sends a selection.
    w->InterProc1_DataReceived(0, QString(), 1, a);
    w->InterProc1_DataReceived(0, QString(), 1, b);
    w->TimerEventProcessor_Timer();
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->LINK_PATH->text(), a);
    EXPECT_TRUE(card()->windowTitle().endsWith(QStringLiteral("(1 more waiting)")))
        << card()->windowTitle().toStdString();
    // A mail click meanwhile waits too, and leaves the open card's item alone.
    auto mail = std::make_shared<MailDouble>();
    w->objOutlookHolder_MailItemBtnClick(mail);
    // The same path again waits once; the open card's own document, which
    // the browser receiver also takes from every message, waits not at all.
    w->InterProc1_DataReceived(0, QString(), 1, b);
    w->ResponceToDocPathInput(Variant(a), false);
    w->InterProc1_DataReceived(0, QString(), 1, a);
    w->TimerEventProcessor_Timer();
    EXPECT_EQ(w->WaitingCardCount(), 2u);
    EXPECT_EQ(record().path.toString(), a) << "the open card's record is kept";
    EXPECT_EQ(gActObject, nullptr);
    EXPECT_TRUE(card()->windowTitle().endsWith(QStringLiteral("(2 more waiting)")));

    const struct {
        QString path;
        int16_t source;
        std::size_t waiting;
    } turns[] = {{b, 0, 1}, {storage + "/Mail1.eml", kActSourceMail, 0}};
    for (const auto& turn : turns) {
        card()->Butt_OK->click();
        w->TimerEventProcessor_Timer();
        ASSERT_TRUE(card());
        EXPECT_EQ(card()->LINK_PATH->text(), turn.path);
        EXPECT_EQ(gActSource, turn.source);
        EXPECT_EQ(w->WaitingCardCount(), turn.waiting);
    }
    EXPECT_EQ(gActObject, mail);
    EXPECT_FALSE(card()->windowTitle().contains(QStringLiteral("waiting")));
    closeCard();
    EXPECT_EQ(newLinks(), (QStringList{QStringLiteral("%1|a|%2").arg(kIntakeFolder).arg(a),
                                       QStringLiteral("%1|b|%2").arg(kIntakeFolder).arg(b)}));
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

LINK_LIST_ENGINES(IntakeTest);

} // namespace
