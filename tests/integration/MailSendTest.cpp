/*
 * Tests outgoing mail and links at three depths. MailSendTest sends through C_mailer and xdg-email
 * to a recording program, then parses the recorded lines back into messages. MailLayerTest gives
 * office::MailMessages a function that keeps the command and returns a chosen status, so arguments
 * and error mapping are checked without starting a program. WebLinkTest installs a recording
 * launcher and looks at what it was asked to start. The launcher is shared by the whole process,
 * so the fixtures that replace it must put the former one back in TearDown.
 */
#include "RaisedError.h"
#include "RecordingLauncher.h"
#include "TallybookTest.h"

#include "app/foundation/F_ACTIVEX.h"
#include "app/integration/C_WebLink.h"
#include "app/integration/C_mailer.h"
#include "app/integration/mMAPI.h"
#include "platform/desktop/Launcher.h"
#include "platform/office/MailMessages.h"
#include "platform/office/MailSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

// Ends in a space because the description of the failure is appended directly to it.
const QString kMailError = QStringLiteral("Error trying communicate mailing program ");

// A message as the mail client receives it from xdg-email.
struct ReceivedMail {
    QString to;
    QString subject;
    QString body;
    QStringList attachments;
    QStringList extraTo;
};

// Takes one recorded line apart. Parameters are split before percent-decoding, so a file name with
// %26 stays whole and comes out with its &. For mailto:?subject=Document%20Plan.doc the path is
// empty, which leaves to empty and gives the subject Document Plan.doc.
ReceivedMail parseMailto(const QString& line) {
    const QUrl url(line);
    const QUrlQuery query(url);
    ReceivedMail mail;
    mail.to = url.path(QUrl::FullyDecoded);
    mail.subject = query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    mail.body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    mail.attachments = query.allQueryItemValues(QStringLiteral("attach"), QUrl::FullyDecoded);
    mail.extraTo = query.allQueryItemValues(QStringLiteral("to"), QUrl::FullyDecoded);
    return mail;
}

// The real xdg-email, with the tests' recording program as the mail client
// (MAILER), so no mail client starts.
class MailSendTest : public TallybookTest {
protected:
    // Takes out the installed launcher and keeps it for TearDown. TALLYBOOK_MAIL_EXIT is cleared
    // so that no forced exit status is in effect at the start, and the docs folder is made because
    // tests use it as current folder and as PATH.
    void SetUp() override {
        TallybookTest::SetUp();
        m_previousLauncher = desktop::setLauncher(nullptr);
        home().set("MAILER", QStringLiteral(TALLYBOOK_MAIL_RECORDER));
        home().set("TALLYBOOK_MAIL_RECORD", recordPath());
        home().unset("TALLYBOOK_MAIL_EXIT");
        ASSERT_TRUE(QDir().mkpath(docs()));
    }
    void TearDown() override {
        desktop::setLauncher(std::move(m_previousLauncher));
        TallybookTest::TearDown();
    }

    QString recordPath() { return home().path(QStringLiteral("received.txt")); }
    QString docs() { return home().path(QStringLiteral("docs")); }
    // A document of that name under the test's folder, by its full path.
    QString document(const QString& relative) {
        const QString path = docs() + QLatin1Char('/') + relative;
        // The relative name may contain folders, so these are created first. The file is closed
        // when f goes out of scope, so the caller can send it at once.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a document");
        return path;
    }
    // "Sent to mail" as the main window does it.
    static void send(const QString& path) {
        C_mailer mailer;
        mailer.Profile = QStringLiteral("MS Exchange Settings");
        mailer.DisplaySendDialog = true;
        // Both pointers lead to shared objects that outlive this mailer and serve the next send
        // too, so anything left over from one message could show up in another.
        mailer.MailSession = &F_ACTIVEX::instance().MAPISess;
        mailer.MailMessages = &F_ACTIVEX::instance().MAPIMsgs;
        mailer.SendToDefaultMailProgram(path);
    }
    // Reads the whole record again on each call, so the result covers all sends since the file was
    // last removed. A record that can't be opened counts as no mail, which is how a test sees that
    // the client never ran.
    std::vector<ReceivedMail> received() {
        std::vector<ReceivedMail> out;
        QFile f(recordPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                out.push_back(parseMailto(QString::fromUtf8(line)));
        return out;
    }

private:
    std::unique_ptr<desktop::Launcher> m_previousLauncher;
};

TEST_F(MailSendTest, DocumentArrivesAttachedWithSubjectAndText) {
    const QString names[] = {
        QStringLiteral("Plan.doc"),
        QStringLiteral("My Files/O'Brien's plan (v2) & more.doc"),
        QStringLiteral("חוזה שכירות.doc"),
        QStringLiteral("a.b/50% off; $HOME `x`.txt"),
    };
    size_t count = 0;
    for (const QString& name : names) {
        const QString path = document(name);
        send(path);
        const std::vector<ReceivedMail> mails = received();
        // The record grows by one line per send, so the nth name must give n messages, with the
        // newest last.
        ASSERT_EQ(mails.size(), ++count) << name.toStdString();
        const ReceivedMail& mail = mails.back();
        EXPECT_EQ(mail.subject, QStringLiteral("Document ") + QFileInfo(path).fileName());
        EXPECT_EQ(mail.body, QStringLiteral("Message"));
        EXPECT_EQ(mail.attachments, QStringList{QFileInfo(path).canonicalFilePath()});
        // No address book: the user picks recipients in the compose window.
        EXPECT_EQ(mail.to, QString());
        EXPECT_EQ(mail.extraTo, QStringList());
    }
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_F(MailSendTest, PathWithoutSeparatorIsNameAndSubjectWhole) {
    const QString path = document(QStringLiteral("Plan.doc"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(docs()));
    send(QStringLiteral("Plan.doc"));
    // The current folder belongs to the whole process, so it is restored before the checks on the
    // result, one of which can leave the test early.
    QDir::setCurrent(previous);
    const std::vector<ReceivedMail> mails = received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, QStringLiteral("Document Plan.doc"));
    EXPECT_EQ(mails[0].attachments, QStringList{QFileInfo(path).canonicalFilePath()});
    EXPECT_EQ(F_ACTIVEX::instance().MAPIMsgs.AttachmentName, QStringLiteral("Plan.doc"));
}

TEST_F(MailSendTest, TwoSendsAreIndependent) {
    const QString first = document(QStringLiteral("first.doc"));
    const QString second = document(QStringLiteral("second.xls"));
    send(first);
    send(second);
    const std::vector<ReceivedMail> mails = received();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].subject, QStringLiteral("Document first.doc"));
    EXPECT_EQ(mails[0].attachments, QStringList{QFileInfo(first).canonicalFilePath()});
    EXPECT_EQ(mails[1].subject, QStringLiteral("Document second.xls"));
    EXPECT_EQ(mails[1].attachments, QStringList{QFileInfo(second).canonicalFilePath()});
    EXPECT_EQ(boxes().texts(), QStringList());
}

TEST_F(MailSendTest, FailuresAreToldAndTheNextSendStillWorks) {
    const QString plan = document(QStringLiteral("Plan.doc"));
    struct Case {
        const char* name;
        // Called just before the send, not when the table is built, so a changed environment
        // affects its own case only.
        std::function<QString()> arrange; // gives the path to send
        QString description;
        bool clientRan;
    };
    const Case cases[] = {
        {"missing file", [&] { return docs() + QStringLiteral("/gone.doc"); },
         QStringLiteral("the file to attach does not exist"), false},
        {"mail client fails",
         [&] {
             // The client still records the message before it fails, so this case expects both an
             // error box and one received mail.
             home().set("TALLYBOOK_MAIL_EXIT", QStringLiteral("3"));
             return plan;
         },
         QStringLiteral("the mail program could not open the message"), true},
        {"no xdg-email on the PATH",
         [&] {
             // The docs folder holds documents but no xdg-email, so the search for the program
             // fails.
             home().set("PATH", home().path(QStringLiteral("docs")));
             return plan;
         },
         QStringLiteral("xdg-email was not found: install xdg-utils to send mail with the "
                        "desktop's mail program"),
         false},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a record, so the count below speaks of its own send alone.
        QFile::remove(recordPath());
        boxes().clear();
        send(c.arrange());
        ASSERT_EQ(boxes().boxes().size(), 1u);
        EXPECT_EQ(boxes().boxes()[0].text, kMailError + c.description);
        EXPECT_EQ(boxes().boxes()[0].flags, vbOKOnly);
        EXPECT_EQ(received().size(), c.clientRan ? 1u : 0u);

        // Undoes the arrangement, then sends an existing document to show that the failure left
        // nothing behind in the shared objects. After the failing client the record holds two
        // messages, hence back() below.
        home().set("PATH", QString::fromLocal8Bit(path));
        home().unset("TALLYBOOK_MAIL_EXIT");
        boxes().clear();
        send(plan);
        EXPECT_EQ(boxes().texts(), QStringList());
        ASSERT_FALSE(received().empty());
        EXPECT_EQ(received().back().subject, QStringLiteral("Document Plan.doc"));
    }
}

TEST_F(MailSendTest, RecipientsTravelAsAddressesNeverAsOptions) {
    office::MailSession session;
    session.SignOn();
    office::MailMessages message([](const QString& program, const QStringList& arguments) {
        return desktop::launcher().runProgram(program, arguments);
    });
    message.SessionID = session.SessionID();
    message.Compose();
    message.AttachmentPathName = document(QStringLiteral("Plan.doc"));
    message.MsgSubject = QStringLiteral("Document Plan.doc");
    // The last two look like a command option and like a mailto link with a parameter. They must
    // come back letter for letter as recipients, while the attachment list still holds the plan
    // alone.
    const QString addresses[] = {QStringLiteral("dana@example.org"),
                                 QStringLiteral("--attach=/etc/passwd@x"),
                                 QStringLiteral("mailto:eve@x?attach=/etc/shadow")};
    for (int i = 0; i < 3; ++i) {
        // The index selects the recipient that the two setters fill; an index equal to the current
        // count starts a new one.
        message.setRecipIndex(i);
        message.setRecipAddress(addresses[i]);
        message.setRecipDisplayName(QStringLiteral("Recipient %1").arg(i));
    }
    message.Send(true);
    const std::vector<ReceivedMail> mails = received();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].extraTo, (QStringList{addresses[0], addresses[1], addresses[2]}));
    EXPECT_EQ(mails[0].attachments,
              QStringList{QFileInfo(message.AttachmentPathName).canonicalFilePath()});
}

// The message layer over a scripted launcher.
class MailLayerTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        // A launcher that is found wherever the PATH leads.
        const QString bin = home().path(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // The script only has to be found on the PATH. The function given to message below records
        // the command instead of running it.
        QFile launcher(bin + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        launcher.write("#!/bin/sh\nexit 0\n");
        launcher.close();
        // Without the execute bit a search of the PATH would pass the file over.
        launcher.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        home().set("PATH", bin);
        session.SignOn();
        message.SessionID = session.SessionID();
    }

    office::MailSession session;
    QString program;
    QStringList arguments;
    // The outcome reported for the next send, read at the time of the call so that a test can
    // change it in between. An empty value stands for a program that could not be run.
    std::optional<int> status = 0;
    office::MailMessages message{[this](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return status;
    }};
};

TEST_F(MailLayerTest, ComposeRecipientsAndSendArguments) {
    message.Compose();
    message.AttachmentName = QStringLiteral("Plan.doc");
    message.AttachmentPathName = QStringLiteral("/d/Plan.doc");
    message.MsgSubject = QStringLiteral("Document Plan.doc");
    message.MsgNoteText = QStringLiteral("Message");
    message.setRecipIndex(0);
    message.setRecipAddress(QStringLiteral("a@x"));
    message.setRecipIndex(1);
    message.setRecipAddress(QStringLiteral("b@y"));
    message.setRecipDisplayName(QStringLiteral("Bea"));
    // Going back to index 0 must edit the first recipient and leave the second untouched.
    message.setRecipIndex(0);
    message.setRecipDisplayName(QStringLiteral("Ann"));
    EXPECT_EQ(message.RecipCount(), 2);
    EXPECT_EQ(message.RecipAddress(), QStringLiteral("a@x"));
    EXPECT_EQ(message.RecipDisplayName(), QStringLiteral("Ann"));
    // With two recipients, 2 would be the next new index; 3 would leave a gap and is refused.
    EXPECT_EQ(raisedBy([&] { message.setRecipIndex(3); }).number,
              office::kMailErrInvalidRecipients);

    message.Send(true);
    EXPECT_EQ(program, home().path(QStringLiteral("bin/xdg-email")));
    // Neither the display names nor AttachmentName reach the command line; the addresses and the
    // attachment's path do.
    EXPECT_EQ(arguments,
              (QStringList{"--utf8", "--subject", "Document Plan.doc", "--body", "Message",
                           "--attach", "/d/Plan.doc", "--to", "a@x", "--to", "b@y"}));

    // Compose drops the former message with its recipients, and empty fields add no options, so
    // --utf8 is all that remains.
    message.Compose();
    message.Send(false);
    EXPECT_EQ(arguments, QStringList{"--utf8"});
    EXPECT_EQ(message.RecipCount(), 0);
}

TEST_F(MailLayerTest, SessionAndLauncherFailuresAreRaised) {
    struct Case {
        std::optional<int> status;
        long number;
        QString description;
    };
    // Statuses 1 to 5 have texts of their own, 9 shows the general text that quotes the number,
    // and the empty status names the launcher by its full path.
    const Case cases[] = {
        {1, office::kMailErrFailure, "the mail launcher refused the message's arguments"},
        {2, office::kMailErrAttachmentNotFound, "the file to attach does not exist"},
        {3, office::kMailErrFailure, "no mail program was found on this desktop"},
        {4, office::kMailErrFailure, "the mail program could not open the message"},
        {5, office::kMailErrAttachmentOpenFailure, "the file to attach cannot be read"},
        {9, office::kMailErrFailure, "the mail launcher ended with status 9"},
        {std::nullopt, office::kMailErrFailure,
         "the mail launcher " + home().path(QStringLiteral("bin/xdg-email")) + " could not be run"},
    };
    for (const Case& c : cases) {
        status = c.status;
        const RaisedError e = raisedBy([&] { message.Send(true); });
        EXPECT_EQ(e.number, c.number) << c.status.value_or(-1);
        EXPECT_EQ(e.description, c.description);
    }
    // Status 0 rules out a launcher failure, so the error below must come from the ended session.
    // message.SessionID is not assigned again here, and Send has to refuse all the same.
    status = 0;
    session.SignOff();
    EXPECT_EQ(session.SessionID(), 0);
    EXPECT_EQ(raisedBy([&] { message.Send(true); }).number, office::kMailErrNoSession);
}

TEST(MapiChooseRecipientsTest, AnswersAsACancelledAddressBook) {
    // Count and list go in already filled, and the cancelled call must leave both as they were.
    int32_t count = 1;
    std::vector<MapiRecip> recips{{0, 1, QStringLiteral("Dana"), QStringLiteral("d@x"), 0, {}}};
    EXPECT_EQ(MapiChooseRecipients(1, 0, QStringLiteral("caption"), 2, QStringLiteral("Label"),
                                   count, recips, 1, 0),
              kMapiUserAbort);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(recips.size(), 1u);
    EXPECT_EQ(recips[0].Address, QStringLiteral("d@x"));
}

// Web and mail links on the recording launcher.
class WebLinkTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        auto recording = std::make_unique<RecordingLauncher>(home().path(QStringLiteral("data")),
                                                             home().path(QStringLiteral("cfg")));
        // The raw pointer is taken before ownership moves away on the next line. It may be used
        // until TearDown swaps the recording launcher out.
        launcher = recording.get();
        m_previous = desktop::setLauncher(std::move(recording));
    }
    void TearDown() override {
        desktop::setLauncher(std::move(m_previous));
        TallybookTest::TearDown();
    }
    RecordingLauncher* launcher = nullptr;

private:
    std::unique_ptr<desktop::Launcher> m_previous;
};

TEST_F(WebLinkTest, EachTextGoesToXdgOpenAsOneArgument) {
    struct Case {
        bool mail;
        QString text;
        QString handed;
    };
    // The mail cases get mailto: in front even when the text is empty or already has it, so
    // mailto:a@b becomes mailto:mailto:a@b. Web addresses and paths are handed over unchanged,
    // with blanks, quotes and dollar signs inside the one argument.
    const Case cases[] = {
        {true, "", "mailto:"},
        {true, "mailto:a@b", "mailto:mailto:a@b"},
        {true, "dana@example.org", "mailto:dana@example.org"},
        {false, "https://tallybook.example.org/", "https://tallybook.example.org/"},
        {false, "/home/dana/My Files/O'Brien; $x.doc", "/home/dana/My Files/O'Brien; $x.doc"},
    };
    for (const Case& c : cases) {
        launcher->started.clear();
        // A launcher that fails changes nothing for the caller.
        launcher->programStarts = !c.mail;
        if (c.mail)
            C_WebLink().NewMailTo(c.text);
        else
            C_WebLink().OpenWebSite(c.text);
        ASSERT_EQ(launcher->started.size(), 1) << c.text.toStdString();
        EXPECT_EQ(launcher->started[0].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(launcher->started[0].arguments, QStringList{c.handed});
    }
    EXPECT_EQ(boxes().texts(), QStringList());
}

} // namespace
