/*
 * Tests the buttons that the program puts into the windows of a mail program, and what a click on
 * one hands to the program's intake. startMail builds the main window over one of two connectors:
 * a scripted mail program held in memory, or the bridge, which a separate host feeds with
 * messages. Time moves only through tick, which runs one pass of the watch timer's handler, so
 * each test decides what is open before a pass and looks at the bars after it. A click ends in a
 * link card or in the attachment list window, and the tests then read the link path, the gAct
 * globals, the written files and T_LINKS. Many checks depend on the number of passes, because one
 * pass can add buttons and a later one bind them.
 */
#include "PaneFixture.h"

#include "MailHostRun.h"
#include "ScriptedMail.h"
#include "app/doccard/F_LinkCard.h"
#include "app/doccard/PendingOutlookItem.h"
#include "app/docmodel/DocCardForms.h"
#include "app/docmodel/cLinkList.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/SystemHelpers.h"
#include "app/integration/clsOutlookHolder.h"
#include "app/integration/frmOutlookAttachments.h"
#include "app/mainwindow/ProgramConstants.h"
#include "platform/core/FileNames.h"
#include "platform/office/MimeMailItem.h"
#include "platform/office/ThunderbirdConnector.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QString kBar = QStringLiteral("Tallybook");
const QString kMailTag = QStringLiteral("TallybookMailItem");
const QString kAttachTag = QStringLiteral("TallybookSaveAthc");
// Start of the box text for a failed tick. The tests append the scripted error and compare whole
// texts, so a change of this wording in the program breaks them.
const QString kTickError = QStringLiteral("clsOutlookToolbar.QueryOutlookItems.Error: ");

using Inspector = std::shared_ptr<ScriptedMailInspector>;

std::shared_ptr<ScriptedMailItem> mail(const QString& subject, QStringList attachments = {}) {
    return std::make_shared<ScriptedMailItem>(subject, office::kOlMail, std::move(attachments));
}

// A fixture that cannot be opened is reported as a failure, but the test goes on with empty bytes;
// look at this message first when later checks fail as well.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TALLYBOOK_MAIL_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The window's "Tallybook" bars, each as its buttons' parameters.
QList<QStringList> tallybookBars(const Inspector& inspector) {
    // Two results are easily confused: an empty outer list means the window has no such bar, while
    // a list holding one empty list means a bar without buttons. The situations below tell these
    // apart.
    QList<QStringList> bars;
    for (const auto& bar : inspector->bars(kBar)) {
        QStringList parameters;
        for (const auto& b : bar->controls)
            parameters << b->parameter;
        bars << parameters;
    }
    return bars;
}

// Exactly one bar with the mail button first and the attachments button second. Since whole lists
// are compared, a second bar, a doubled button or a swapped order fails too.
const QList<QStringList> kServed{{kMailTag, kAttachTag}};

// The bridge to the mail program's host, reading mails as the program does.
// Its endpoint lies in the test's runtime folder, which a host started by the
// test inherits.
std::shared_ptr<office::IMailConnector> bridgeConnector() {
    return std::make_shared<office::ThunderbirdConnector>(
        [](const QByteArray& raw) -> std::shared_ptr<office::IMailItem> {
            return office::MimeMailItem::Open(raw);
        },
        QString(), [] { return true; });
}

// Fixture for both connectors. The version source and the holder factory capture this and read
// version and program when they are called, so a test can change either between two windows
// without a new SetUp. Set them before startMail, because the holder is made while the window
// loads.
class MailButtonsTest : public PaneTest {
public:
    // The situations below play on the fixture from outside.
    using PaneTest::w;

protected:
    void SetUp() override {
        PaneTest::SetUp();
        // SetUp of the base can skip or fail; gtest does not leave this function by itself then,
        // so it must return before using the home folder and the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_previousVersion = SetOutlookVersionSource([this] { return version; });
        RegSetMsOutlToolbar(true);
        storage = home().path(QStringLiteral("mail"));
        QDir().mkpath(storage);
        RegSetMsOutlookStorage(storage);
        // The automatic folder setting takes the id as text, so the value returned for the new
        // folder row is converted.
        const int32_t watch = addFolderRow(5, QStringLiteral("Inbox"));
        RegSetAutoFolder(QString::number(watch));
    }
    void TearDown() override {
        closeCard();
        // topLevelWidgets returns its own list, so deleting a window inside the loop does not
        // upset the iteration.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<frmOutlookAttachments*>(top))
                delete top;
        w.reset();
        // The source set in SetUp captures this, so the earlier one must be back before the
        // fixture is destroyed; otherwise a later call would read a dead object.
        SetOutlookVersionSource(m_previousVersion);
        PaneTest::TearDown();
    }

public:
    // Over the scripted mail program unless another connector is given.
    void startMail(std::shared_ptr<office::IMailConnector> connector = nullptr) {
        // The factory keeps its own copy of the connector pointer and counts its calls in
        // holdersMade. Without a connector it takes the program member at the moment of the call,
        // which is why a test may replace program before startMail.
        w = makeWindow([&](MainWindowServices& s) {
            s.newOutlookHolder = [this, connector] {
                ++holdersMade;
                return std::make_unique<clsOutlookHolder>(connector ? connector : program);
            };
        });
        {
            // The test ticks itself: a slow load must not see a tick of its own.
            const QSignalBlocker noTicks(w->TimerWatchOutlook);
            w->Form_Load();
        }
        // The blocker only held the signals back during the load and did not stop the timer.
        // Without this stop, a timeout in any later event loop, such as inside WaitUntil, would
        // add a pass that the test did not count.
        w->TimerWatchOutlook.stop();
    }
    // Calls the timer's handler directly, so a pass is over when this returns; no event loop runs
    // between the passes.
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            w->TimerWatchOutlook_Timer();
    }
    // Null both when there is no holder and when the holder has no button object, as before the
    // first tick or after a failed creation. Fetch it again after each tick, since a tick can
    // replace the object.
    clsOutlookCustomButton* buttons() const {
        return w->objOutlookHolder() ? w->objOutlookHolder()->objOutlook() : nullptr;
    }
    static F_LinkCard* card() {
        return qobject_cast<F_LinkCard*>(LoadedDocCardForm(Qt::LeftToRight));
    }
    // Goes through the card's own Cancel button rather than deleting the card, and does nothing
    // when no card is loaded.
    static void closeCard() {
        if (F_LinkCard* c = card())
            c->Butt_CANCEL->click();
    }
    // The mail shown in a tab of the mail program, a pass of the program,
    // and a click on one of the tab's buttons; the host's reply to the click.
    QJsonObject showAndClick(MailHostRun& host, const QByteArray& raw, int tab,
                             const QString& subject, const QString& messageId,
                             const QString& parameter) {
        // The click message below is a copy of this one with its type changed and two fields
        // added, so both name the same tab, subject and message id.
        const QJsonObject shown{
            {"type", "displayed"}, {"tab", tab}, {"subject", subject}, {"messageId", messageId}};
        EXPECT_TRUE(host.Send(shown).value("ok").toBool());
        tick();
        QJsonObject click = shown;
        click["type"] = QStringLiteral("click");
        click["parameter"] = parameter;
        // Latin-1 turns each byte into the character of the same number, for example 0xE9 into
        // U+00E9. Decoding as UTF-8 would replace bytes that do not form valid sequences, and the
        // byte comparison after saving would fail.
        click["raw"] = QString::fromLatin1(raw);
        return host.Send(click);
    }
    // Returns the first list window found, so a list left over from an earlier click would be
    // taken for the new one. Delete a list before waiting for another.
    static frmOutlookAttachments* attachmentList() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<frmOutlookAttachments*>(top))
                return list;
        return nullptr;
    }

    QString version = QStringLiteral("11.0");
    QString storage;
    std::shared_ptr<ScriptedMailProgram> program = std::make_shared<ScriptedMailProgram>();
    int holdersMade = 0;

private:
    OutlookVersionSource m_previousVersion;
};

TEST_P(MailButtonsTest, NoHolderWithTheOptionOffOrAnOldMailProgram) {
    const struct {
        const char* label;
        QString version;
        bool option;
    } cases[] = {
        {"option off", QStringLiteral("11.0"), false},
        {"version 8.0", QStringLiteral("8.0"), true},
    };
    // Each row spoils one condition and keeps the other: the option is off with version 11.0, or
    // on with version 8.0. The three ticks show that passes do not make a holder later either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        version = c.version;
        RegSetMsOutlToolbar(c.option);
        startMail();
        tick(3);
        EXPECT_EQ(w->objOutlookHolder(), nullptr);
        EXPECT_EQ(holdersMade, 0);
        EXPECT_EQ(program->applicationsCreated, 0);
        w.reset();
    }
}

// Plays each situation on a new scripted program and a new window. The lambdas capture nothing and
// reach the fixture through their parameter, so they can use only its public members.
TEST_P(MailButtonsTest, TheSituationsOfTheMailProgram) {
    struct Situation {
        const char* label;
        std::function<void(MailButtonsTest&)> play;
    };
    const Situation situations[] = {
        {"not running at the first tick: started without a window, nothing added",
         [](MailButtonsTest& t) {
             t.startMail();
             EXPECT_NE(t.w->objOutlookHolder(), nullptr) << "made while the window loads";
             EXPECT_EQ(t.buttons(), nullptr) << "no button object before the first tick";
             t.tick();
             EXPECT_EQ(t.program->startsWithoutWindow, 1);
             EXPECT_TRUE(t.program->running);
             // A direct pass returns 0 here, with no mail window open. Further down it returns 3
             // with three windows open and -1 once the program has quit.
             EXPECT_EQ(
                 t.buttons()->CreateButtonOnAllMailItems(QStringLiteral("Save With Tallybook")), 0);
             EXPECT_FALSE(t.buttons()->IsButtonCreate());
         }},
        {"first tick's buttons carry face 345 only, later ones the picture; clipboard kept",
         [](MailButtonsTest& t) {
             t.program->StartWithWindow();
             const Inspector first = t.program->Open(mail(QStringLiteral("Lease")));
             QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
             t.startMail();
             t.tick();
             ASSERT_EQ(tallybookBars(first), kServed);
             const auto bar = first->bars(kBar).front();
             EXPECT_EQ(bar->position, 1);
             EXPECT_TRUE(bar->visible);
             EXPECT_TRUE(bar->temporary);
             for (const auto& b : bar->controls) {
                 EXPECT_EQ(b->faceId, 345);
                 EXPECT_EQ(b->style, office::kMsoButtonIconAndCaption);
                 EXPECT_TRUE(b->enabled);
                 EXPECT_TRUE(b->temporary);
                 EXPECT_TRUE(b->face.isNull());
             }
             EXPECT_EQ(bar->controls[0]->caption, QStringLiteral("Save With Tallybook"));
             EXPECT_EQ(bar->controls[1]->caption, QStringLiteral("Save Attachements"));
             t.tick();
             const Inspector later = t.program->Open(mail(QStringLiteral("Invoice")));
             t.tick();
             ASSERT_EQ(tallybookBars(later), kServed);
             // QImage compares the pixels, not the identity, so the button may hold its own copy
             // of the picture.
             const QImage picture = F_ACTIVEX::instance().picTallybookIcon.toImage();
             for (const auto& b : later->bars(kBar).front()->controls) {
                 EXPECT_EQ(b->faceId, 345);
                 EXPECT_EQ(b->face, picture);
             }
             EXPECT_TRUE(bar->controls[0]->face.isNull()) << "earlier buttons keep their face";
             EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
         }},
        {"another subject waits until active; two windows of one subject both served",
         [](MailButtonsTest& t) {
             t.program->StartWithWindow();
             const Inspector lease = t.program->Open(mail(QStringLiteral("Lease")));
             // The window opened last is the active one, so the first tick serves Invoice and
             // leaves Lease without a bar until Activate brings it to the front.
             const Inspector invoice = t.program->Open(mail(QStringLiteral("Invoice")));
             t.startMail();
             t.tick();
             EXPECT_TRUE(tallybookBars(lease).isEmpty());
             EXPECT_EQ(tallybookBars(invoice), kServed);
             t.program->Activate(lease);
             t.tick();
             EXPECT_EQ(tallybookBars(lease), kServed);
             // Only one of these two windows can be active, yet a single tick must serve both
             // because their subjects are equal.
             const Inspector same1 = t.program->Open(mail(QStringLiteral("Minutes")));
             const Inspector same2 = t.program->Open(mail(QStringLiteral("Minutes")));
             t.tick();
             EXPECT_EQ(tallybookBars(same1), kServed);
             EXPECT_EQ(tallybookBars(same2), kServed);
         }},
        {"contact and appointment windows are skipped",
         [](MailButtonsTest& t) {
             t.program->StartWithWindow();
             // All three items share one subject, so a match by subject alone would serve the
             // contact and the appointment as well; only the item's class tells them apart.
             const Inspector contact = t.program->Open(
                 std::make_shared<ScriptedMailItem>(QStringLiteral("Dana Levi"), kOlContact));
             const Inspector meeting = t.program->Open(
                 std::make_shared<ScriptedMailItem>(QStringLiteral("Dana Levi"), kOlAppointment));
             const Inspector letter = t.program->Open(mail(QStringLiteral("Dana Levi")));
             t.startMail();
             t.tick();
             EXPECT_TRUE(tallybookBars(contact).isEmpty());
             EXPECT_TRUE(tallybookBars(meeting).isEmpty());
             EXPECT_EQ(tallybookBars(letter), kServed);
             // The count is 3 although only the letter has buttons: the skipped windows are
             // counted too.
             EXPECT_EQ(
                 t.buttons()->CreateButtonOnAllMailItems(QStringLiteral("Save With Tallybook")), 3);
         }},
        {"a bar that lost a button gets it back; a whole bar is left alone",
         [](MailButtonsTest& t) {
             t.program->StartWithWindow();
             const Inspector letter = t.program->Open(mail(QStringLiteral("Lease")));
             t.startMail();
             t.tick(2);
             const auto bar = letter->bars(kBar).front();
             // A copy of the list that holds the same button pointers. The comparison after the
             // next tick therefore fails for a button made anew as well as for one added.
             const auto kept = bar->controls;
             t.tick();
             EXPECT_EQ(bar->controls, kept) << "nothing added to a bar with both buttons";
             // Only the second button is removed. After the tick the order is as before and the
             // first button is still the same object, so the pass added the missing one and did
             // not rebuild the bar.
             bar->buttons(kAttachTag).front()->Delete();
             t.tick();
             EXPECT_EQ(tallybookBars(letter), kServed);
             EXPECT_EQ(bar->controls.front(), kept.front());
         }},
        {"quit: the next pass fails, the object is made anew, no bar removal",
         [](MailButtonsTest& t) {
             t.program->StartWithWindow();
             t.program->Open(mail(QStringLiteral("Lease")));
             t.startMail();
             t.tick(2);
             // Use this raw pointer only up to the next tick, which replaces the object; the
             // checks after that tick call buttons() again.
             clsOutlookCustomButton* before = t.buttons();
             t.program->QuitByUser();
             EXPECT_TRUE(before->IsOutlookExit());
             EXPECT_EQ(before->CreateButtonOnAllMailItems(QStringLiteral("Save With Tallybook")),
                       -1);
             t.tick();
             // After a quit no bar is removed, whereas the next situation, where the program goes
             // on running, expects one removal. The two application counts of 2 are the same: one
             // from the first tick and one from the recovery.
             EXPECT_EQ(t.program->barsDeleted, 0);
             EXPECT_EQ(t.program->applicationsCreated, 2);
             EXPECT_EQ(t.program->startsWithoutWindow, 1) << "running again without a window";
             EXPECT_TRUE(t.program->running);
             EXPECT_FALSE(t.buttons()->IsOutlookExit());
         }},
        {"any other failure: the release removes the bars, the new object puts them back",
         [](MailButtonsTest& t) {
             t.program->StartWithWindow();
             const Inspector letter = t.program->Open(mail(QStringLiteral("Lease")));
             t.startMail();
             t.tick(2);
             // One failing call is enough. The next tick releases the old object, which takes the
             // bar away, and makes a new one, but the buttons return only with the tick after it;
             // hence the empty check between the two.
             t.program->failingInspectorCalls = 1;
             t.tick();
             EXPECT_EQ(t.program->barsDeleted, 1);
             EXPECT_TRUE(tallybookBars(letter).isEmpty());
             EXPECT_EQ(t.program->applicationsCreated, 2);
             t.tick();
             EXPECT_EQ(tallybookBars(letter), kServed);
             for (const auto& b : letter->bars(kBar).front()->controls)
                 EXPECT_FALSE(b->face.isNull()) << "the new object got its face first";
         }},
        {"a new window before any button was added gets a bar without buttons",
         [](MailButtonsTest& t) {
             t.startMail();
             t.tick();
             const Inspector letter = t.program->Open(mail(QStringLiteral("Lease")));
             // The program was started without a window and no button has been added so far, so
             // opening a window gives it one bar with nothing in it. Once a pass has added
             // buttons, the next window opens with no bar at all.
             EXPECT_EQ(tallybookBars(letter), QList<QStringList>{QStringList{}});
             t.tick();
             EXPECT_EQ(tallybookBars(letter), kServed) << "the pass adds the buttons";
             const Inspector next = t.program->Open(mail(QStringLiteral("Lease")));
             EXPECT_TRUE(tallybookBars(next).isEmpty()) << "served by the ticks from now on";
         }},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.label);
        // Must come before play, since the factory takes the program when startMail loads the
        // window. A new one also sets the counters such as applicationsCreated back for the exact
        // counts above.
        program = std::make_shared<ScriptedMailProgram>();
        holdersMade = 0;
        // A failed ASSERT inside a situation leaves only its lambda, so the box check and the
        // reset below still run and the next situation starts with no old window.
        s.play(*this);
        // Covers the failing situations too: a quit or a single failed call that the same tick
        // recovers from must not show a box.
        EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
        w.reset();
    }
}

// Five failing ticks give one box. In the second half the first of three ticks loses its object
// through the failing inspector call and cannot make a new one, which gives the second box; the
// other two ticks fail with the same text and stay silent.
TEST_P(MailButtonsTest, AFailureRepeatedEveryTickShowsOneBox) {
    program->creationError = QStringLiteral("no mail program");
    startMail();
    tick(5);
    EXPECT_EQ(boxes().texts(), QStringList{kTickError + QStringLiteral("no mail program")});
    EXPECT_EQ(buttons(), nullptr);
    // A tick that gets through; a failure afterwards is told again, once.
    program->creationError.clear();
    program->StartWithWindow();
    program->Open(mail(QStringLiteral("Lease")));
    tick();
    ASSERT_NE(buttons(), nullptr);
    program->creationError = QStringLiteral("mail program busy");
    // Needed to make the program try a creation again: while the object works, creationError alone
    // would not be met.
    program->failingInspectorCalls = 1;
    tick(3);
    EXPECT_EQ(boxes().texts(), (QStringList{kTickError + QStringLiteral("no mail program"),
                                            kTickError + QStringLiteral("mail program busy")}));
    EXPECT_EQ(buttons(), nullptr) << "the failed creation left no object";
}

TEST_P(MailButtonsTest, ClicksReachTheIntakeWithTheActiveMail) {
    program->StartWithWindow();
    const QByteArray raw = fixture("one-attachment.eml");
    const auto invoice = office::MimeMailItem::Open(raw);
    const Inspector window = program->Open(invoice);
    startMail();
    // The second pass binds the buttons the first one added.
    tick(2);

    ASSERT_TRUE(program->Click(window, kMailTag));
    ASSERT_TRUE(card());
    const QString saved = storage + QStringLiteral("/Mail1.eml");
    EXPECT_EQ(w->O_LinkList().path.toString(), saved);
    EXPECT_EQ(gActSource, kActSourceMail);
    // Compares pointers: the intake must hold the very item shown in the window, not another one
    // read from the same bytes.
    EXPECT_EQ(gActObject, invoice);
    card()->Butt_OK->click();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), raw);
    // The same mail handed over again keeps its stored path.
    const auto again = office::MimeMailItem::Open(raw);
    EXPECT_EQ(again->UserPropertyValue(QStringLiteral("path")), saved);

    ASSERT_TRUE(program->Click(window, kAttachTag));
    ASSERT_TRUE(card());
    // The name is the day, the cleaned subject and the attachment's name, joined by tildes. The
    // subject "Invoice 2026/117" becomes Invoice226117: the space, the slash and the zero are
    // dropped.
    const QString expected = storage + QLatin1Char('/') +
                             QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) +
                             QStringLiteral("~Invoice226117~invoice.pdf");
    EXPECT_EQ(w->O_LinkList().path.toString(), expected);
    EXPECT_EQ(gActSource, kActSourceAttachment);
    closeCard();

    // Three attachments: the list window, one row each.
    const auto photos = office::MimeMailItem::Open(fixture("three-attachments.eml"));
    const Inspector second = program->Open(photos);
    tick(2);
    ASSERT_TRUE(program->Click(second, kAttachTag));
    EXPECT_FALSE(card());
    frmOutlookAttachments* list = attachmentList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Microsoft Outlook mail item attachements"));
    QStringList rows;
    // The list control counts from 1, so the loop runs from 1 up to and including Count.
    for (int i = 1; i <= list->lvAttachementsList->ListItems().Count(); ++i) {
        ListItem* row = list->lvAttachementsList->ListItems().Item(Variant(int32_t(i)));
        rows << row->Text();
        EXPECT_EQ(row->SmallIcon().toString(), QStringLiteral("attachment"));
    }
    // The rows show the subject as it is, with its space, then two tildes and the attachment's
    // name. The date and the cleaning belong to the file name only.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Site photos~~north.jpg"),
                                 QStringLiteral("Site photos~~plan.txt"),
                                 QStringLiteral("Site photos~~costs.xls")}));
    EXPECT_EQ(list->lvAttachementsList->ColumnHeaders().Item(Variant(int32_t(1)))->Text(),
              QStringLiteral("Attachment name"));

    // A click while a contact is the active window hands nothing over.
    closeCard();
    // Opened last, so it is the active window, while the click below is made in the older invoice
    // window. Nothing may be handed over, which shows that the active item counts and not the
    // window that holds the button.
    program->Open(std::make_shared<ScriptedMailItem>(QStringLiteral("Site photos"), kOlContact));
    // Earlier clicks left a source here; it is cleared so that the check for 0 can notice a new
    // handover.
    gActSource = 0;
    ASSERT_TRUE(program->Click(window, kMailTag));
    EXPECT_FALSE(card());
    EXPECT_EQ(gActSource, 0);
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(MailButtonsTest, TheBridgeHandsClickedMailsToTheIntake) {
    startMail(bridgeConnector());
    // The first tick makes the button object, so it is there before the host reports its start.
    tick();
    MailHostRun host;
    ASSERT_TRUE(host.Send(QJsonObject{{"type", "started"}}).value("ok").toBool());

    const QString day = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // An empty rows list selects the card branch in the loop, and path and source are used only
    // there. A case for the list window must therefore name its rows.
    const struct {
        const char* label;
        const char* mail;
        QString parameter;
        QString subject;
        // A card opens on this path with this source, or else the list window
        // shows these rows.
        QString path;
        int16_t source;
        QStringList rows;
    } cases[] = {
        {"one attachment: the intake on its dated, cleaned name",
         "one-attachment.eml",
         kAttachTag,
         QStringLiteral("Invoice 2026/117"),
         storage + QLatin1Char('/') + day + QStringLiteral("~Invoice226117~invoice.pdf"),
         kActSourceAttachment,
         {}},
        {"three attachments: the list window",
         "three-attachments.eml",
         kAttachTag,
         QStringLiteral("Site photos"),
         {},
         0,
         {QStringLiteral("Site photos~~north.jpg"), QStringLiteral("Site photos~~plan.txt"),
          QStringLiteral("Site photos~~costs.xls")}},
        {"the mail itself: the intake on a numbered .eml",
         "one-attachment.eml",
         kMailTag,
         QStringLiteral("Invoice 2026/117"),
         storage + QStringLiteral("/Mail1.eml"),
         kActSourceMail,
         {}},
    };
    int tab = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own tab and message id, so the mail used by both the first and the
        // last case arrives as a separate window each time.
        ++tab;
        const QByteArray raw = fixture(c.mail);
        // The pass binds the window's buttons.
        const QJsonObject reply = showAndClick(
            host, raw, tab, c.subject, QStringLiteral("m%1@example.org").arg(tab), c.parameter);
        ASSERT_TRUE(reply.value("ok").toBool()) << reply.value("error").toString().toStdString();

        if (c.rows.isEmpty()) {
            // The host's reply alone does not show that the card is open, so the test waits for it
            // before reading the link path.
            ASSERT_TRUE(WaitUntil([] { return card() != nullptr; }));
            EXPECT_EQ(w->O_LinkList().path.toString(), c.path);
            EXPECT_EQ(gActSource, c.source);
            ASSERT_TRUE(gActObject);
            EXPECT_EQ(gActObject->Text(), c.subject);
            card()->Butt_OK->click();
            QFile saved(c.path);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << c.path.toStdString();
            // Only a saved mail is compared byte for byte with the fixture. For an attachment raw
            // is the whole mail around it, so here it is enough that its file opens.
            if (c.source == kActSourceMail) {
                EXPECT_EQ(saved.readAll(), raw) << "the mail's bytes as the host got them";
            }
            continue;
        }
        ASSERT_TRUE(WaitUntil([] { return attachmentList() != nullptr; }));
        EXPECT_FALSE(card());
        frmOutlookAttachments* list = attachmentList();
        QStringList rows;
        for (int i = 1; i <= list->lvAttachementsList->ListItems().Count(); ++i)
            rows << list->lvAttachementsList->ListItems().Item(Variant(int32_t(i)))->Text();
        EXPECT_EQ(rows, c.rows);
        delete list;
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(MailButtonsTest, ALongDisguisedAttachmentNameIsWrittenFirstThenLinked) {
    // No storage folder set and no documents folder yet: the default is made.
    RegSetMsOutlookStorage(QString());
    home().set("HOME", home().path(QStringLiteral("user")));
    const QString documents = home().path(QStringLiteral("user/Documents"));
    // Guards the later check that the folder is made: with a folder already there, that check
    // would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(documents));
    startMail(bridgeConnector());
    tick();
    MailHostRun host;
    ASSERT_TRUE(host.Send(QJsonObject{{"type", "started"}}).value("ok").toBool());
    // A 304-byte attachment name with an override in it, under a long subject.
    const QByteArray raw = fixture("long-name.eml");
    ASSERT_TRUE(showAndClick(host, raw, 1, office::MimeMailItem::Open(raw)->Text(),
                             QStringLiteral("lease-renewal-0042@example.org"), kAttachTag)
                    .value("ok")
                    .toBool());
    ASSERT_TRUE(WaitUntil([] { return card() != nullptr; }));

    const QString path = w->O_LinkList().path.toString();
    const QFileInfo target(path);
    EXPECT_EQ(target.absolutePath(), documents);
    EXPECT_TRUE(target.dir().exists()) << "the default folder is made";
    // Counts bytes of UTF-8, not characters, because Linux file systems commonly limit a name to
    // 255 bytes. The attachment's 304 bytes exceed that even before the day and the subject are
    // put in front.
    EXPECT_EQ(target.fileName().toUtf8().size(), 255) << target.fileName().toStdString();
    // The day and the whole subject without its spaces survive, and so does the start of the
    // attachment's name. Together with the check for the ending this shows that the cut falls
    // inside the attachment's name, before its extension.
    EXPECT_TRUE(target.fileName().startsWith(
        QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) +
        QStringLiteral("~RenewaloftheleaseforthegardenflatatHazaitStreetwiththesignedannexesandthe"
                       "newpaymentschedule~Lease annex ")))
        << target.fileName().toStdString();
    EXPECT_TRUE(target.fileName().endsWith(QStringLiteral(".exe"))) << "the extension is kept";
    // A result of 0 means that no such character was found. The override from the attachment's
    // name must be gone from both the file name and the card's text.
    EXPECT_EQ(filenames::FirstFormatCharacter(target.fileName()), 0u);
    EXPECT_EQ(filenames::FirstFormatCharacter(card()->LINK_NAME->text()), 0u)
        << "the card's name shows as what it is";
    // Counts UTF-16 units, unlike the byte count for the file name above.
    EXPECT_LE(card()->LINK_NAME->text().size(), 255);

    card()->Butt_OK->click();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("MZ not really a program\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS WHERE PATH=?"), {Variant(path)}),
              QStringList{path});
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

TEST_P(MailButtonsTest, TwoMailsWithTheSameSubjectAndAttachmentNameGetTwoLinks) {
    startMail(bridgeConnector());
    tick();
    MailHostRun host;
    ASSERT_TRUE(host.Send(QJsonObject{{"type", "started"}}).value("ok").toBool());
    const QString first = storage + QLatin1Char('/') +
                          QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) +
                          QStringLiteral("~Scan~scan.pdf");
    // chopped(4) takes off ".pdf", so "~Scan~scan.pdf" becomes "~Scan~scan (2).pdf". The second
    // mail gets this name only because the first one's file is already there, so the order of the
    // mails matters.
    const QString second = first.chopped(4) + QStringLiteral(" (2).pdf");
    const struct {
        const char* mail;
        QString written;
        QByteArray bytes;
    } mails[] = {{"same-subject-1.eml", first, "%PDF-1.4\nscan of mail 1\n%%EOF\n"},
                 {"same-subject-2.eml", second, "%PDF-1.4\nscan of mail 2\n%%EOF\n"}};
    int tab = 0;
    for (const auto& m : mails) {
        SCOPED_TRACE(m.mail);
        ++tab;
        const QByteArray raw = fixture(m.mail);
        ASSERT_TRUE(showAndClick(host, raw, tab, QStringLiteral("Scan"),
                                 QStringLiteral("same-subject.%1@example.org").arg(tab), kAttachTag)
                        .value("ok")
                        .toBool());
        ASSERT_TRUE(WaitUntil([] { return card() != nullptr; }));
        EXPECT_EQ(card()->LINK_NO->text(), QStringLiteral("0")) << "a new document's card";
        card()->Butt_OK->click();
        // Carries out pending deleteLater calls at once, for all objects. Otherwise the closed
        // card could still be loaded in the next round, and WaitUntil would accept it instead of
        // the second mail's card.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(card());

        QFile written(m.written);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << m.written.toStdString();
        EXPECT_EQ(written.readAll(), m.bytes);
    }
    // Comparing the full list also proves that there are exactly two links, and the order by
    // LINK_ID ties the first path to the link with the lower id.
    EXPECT_EQ(rows(QStringLiteral("SELECT PATH FROM T_LINKS ORDER BY LINK_ID")),
              (QStringList{first, second}))
        << "each file keeps its own link";
    EXPECT_TRUE(boxes().texts().isEmpty()) << boxes().texts().join('\n').toStdString();
}

LINK_LIST_ENGINES(MailButtonsTest);

} // namespace
