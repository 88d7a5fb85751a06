/*
 * Opens mails from fixture files or from bytes and checks what MimeMailItem reads from them, what
 * it writes to disk and what it refuses. Saves go to an "out" folder in the test's home, which is
 * listed afterwards so that a leftover file shows as well as a wrong one. Properties set on a mail
 * are read back through items opened later, which shows that they live in a store on disk and not
 * in the item. Where an AppError is due, ADD_FAILURE stands after the call and is reached only if
 * nothing was thrown.
 */
#include "TallybookTest.h"

#include "platform/core/AppError.h"
#include "platform/office/MimeMailItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

using office::MailPropertyStore;
using office::MimeMailItem;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// A fixture that cannot be opened is recorded as a failure but does not stop the test; the caller
// goes on with empty bytes.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TALLYBOOK_MAIL_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

std::shared_ptr<MimeMailItem> openFixture(const char* name) {
    return MimeMailItem::Open(fixture(name));
}

// A missing file and an empty one both give empty bytes, so only a comparison with content that is
// not empty proves that the file was written.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds each of the 256 byte values in a row between a PDF's first and last line, 9 + 256 + 7 =
// 272 bytes. A save that changed line ends, stopped at a NUL or converted the text would not match
// it.
QByteArray pdfBody() {
    QByteArray pdf("%PDF-1.4\n");
    for (int b = 0; b < 256; ++b)
        pdf += char(b);
    return pdf + "\n%%EOF\n";
}

class MimeMailItemTest : public TallybookTest {
protected:
    // Makes the folder but not the file, since a save refuses a file that already exists.
    QString target(const QString& name) {
        QDir().mkpath(home().path(QStringLiteral("out")));
        return home().path(QStringLiteral("out/") + name);
    }
    // Hidden files are listed too, so that a temporary file with a leading dot cannot go
    // unnoticed. A folder that was not made gives an empty list.
    QStringList outFiles() {
        return QDir(home().path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    }
};

struct MailCase {
    const char* file;
    QString subject;
    QStringList names;
};

TEST_F(MimeMailItemTest, SubjectAndAttachmentNamesOfRealMails) {
    // 251 letters and the 4 of ".txt" make 255 bytes, the longest name allowed.
    const QString longName = QString(251, QLatin1Char('x')) + QStringLiteral(".txt");
    // The names are listed in attachment order. In the last row the stem has 6 + 48 * 6 + 3 = 297
    // characters once the override is gone; it is cut to 251, so that ".exe" still fits into 255.
    const MailCase cases[] = {
        {"plain.eml", QStringLiteral("Meeting on Thursday"), {}},
        {"one-attachment.eml", QStringLiteral("Invoice 2026/117"), {QStringLiteral("invoice.pdf")}},
        // By file name or by disposition, in the mail's order.
        {"three-attachments.eml",
         QStringLiteral("Site photos"),
         {QStringLiteral("north.jpg"), QStringLiteral("plan.txt"), QStringLiteral("costs.xls")}},
        {"hebrew-qp-base64.eml",
         QString::fromUtf8("חשבונית מס 12"),
         {QStringLiteral("notes.txt"), QString::fromUtf8("נתונים.bin")}},
        // Path parts, dot names, long and empty names and control characters
        // never reach a file name.
        {"unsafe-names.eml",
         QStringLiteral("Odd names"),
         {QStringLiteral(".bashrc"), QStringLiteral("c.txt"), QStringLiteral("attachment"),
          QString::fromUtf8("דוח שנתי.pdf"), longName, QStringLiteral("attachment"),
          QStringLiteral("bellname.txt")}},
        {"no-message-id.eml", QStringLiteral("No identifier"), {QStringLiteral("a.txt")}},
        // 304 bytes with an override that would show "exe.pdf": the override
        // goes, the rest is cut to 255 bytes before its extension.
        {"long-name.eml",
         QStringLiteral("Renewal of the lease for the garden flat at Hazait Street, with the "
                        "signed annexes and the new payment schedule"),
         {(QStringLiteral("Lease ") + QStringLiteral("annex ").repeated(48) + QStringLiteral("fdp"))
              .left(251) +
          QStringLiteral(".exe")}},
    };
    for (const MailCase& c : cases) {
        SCOPED_TRACE(c.file);
        const auto mail = openFixture(c.file);
        EXPECT_EQ(mail->Class(), office::kOlMail);
        EXPECT_EQ(mail->Text(), c.subject);
        QStringList names;
        // Attachments count from 1, so the last index is the count itself.
        for (int i = 1; i <= mail->AttachmentCount(); ++i) {
            names << mail->AttachmentFileName(i);
            // The limit is in bytes of UTF-8, not in characters: a Hebrew letter takes two.
            EXPECT_LE(names.last().toUtf8().size(), 255);
        }
        EXPECT_THAT(names, ElementsAreArray(c.names));
    }
}

TEST_F(MimeMailItemTest, SaveAsFileWritesTheDecodedContent) {
    struct SaveCase {
        const char* file;
        int index;
        QByteArray content;
    };
    // The row of 9 bytes gives its size because the content starts with a NUL, where a plain C
    // string would end and leave nothing to compare. The cases cover binary content, text beyond
    // ASCII with a soft-broken line, and plain text.
    const SaveCase cases[] = {
        {"one-attachment.eml", 1, pdfBody()},
        {"hebrew-qp-base64.eml", 1,
         QByteArray(
             "Line one \xE2\x80\x93 caf\xC3\xA9\r\nA very long line that is softly broken by "
             "the encoder so that it stays short enough.")},
        {"hebrew-qp-base64.eml", 2, QByteArray("\x00\x01\x02\xFA\xFB\xFC\r\n\x00", 9)},
        {"three-attachments.eml", 2, QByteArray("ground floor\n")},
    };
    int n = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 #%2").arg(QLatin1String(c.file)).arg(c.index).toStdString());
        const auto mail = openFixture(c.file);
        // A new name for each case keeps one save from being refused because of another, and makes
        // n the number of files expected at the end.
        const QString path = target(QStringLiteral("part%1").arg(++n));
        mail->AttachmentSaveAsFile(c.index, path);
        EXPECT_EQ(readFile(path), c.content);
    }
    EXPECT_EQ(outFiles().size(), n) << outFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(MimeMailItemTest, AnAttachmentIsWrittenUnderANameAsLongAsAFileNameMayBe) {
    const auto mail = openFixture("long-name.eml");
    const QString name = mail->AttachmentFileName(1);
    // The rest of the test means something only at exactly 255 bytes, so another length stops it
    // here.
    ASSERT_EQ(name.toUtf8().size(), 255);
    const QString path = target(name);
    // The name leaves no room for a suffix: a save that went through a temporary file named after
    // the target with something added would fail here.
    mail->AttachmentSaveAsFile(1, path);
    EXPECT_EQ(readFile(path), QByteArray("MZ not really a program\n"));
    EXPECT_EQ(outFiles(), QStringList{name}) << "nothing left beside it";
    // One byte more is refused with the reason, and leaves nothing.
    try {
        mail->AttachmentSaveAsFile(1, target(QLatin1Char('x') + name));
        ADD_FAILURE() << "a 256-byte name was written";
    } catch (const AppError& e) {
        EXPECT_THAT(e.Description().toStdString(), HasSubstr("File name too long"));
    }
    EXPECT_EQ(outFiles(), QStringList{name});
}

TEST_F(MimeMailItemTest, SaveAsWritesTheRawMail) {
    const QByteArray raw = fixture("three-attachments.eml");
    const auto mail = MimeMailItem::Open(raw);
    const QString path = target(QStringLiteral("Mail1.eml"));
    // Although the type asked for is kOlMsg, the file gets the mail's own bytes. The type is still
    // checked: 0 is refused in a test further down.
    mail->SaveAs(path, office::kOlMsg);
    EXPECT_EQ(readFile(path), raw);
    EXPECT_EQ(mail->Raw(), raw);
    EXPECT_EQ(mail->MessageId(), QStringLiteral("three.1@example.org"));
    mail->Save(); // the mail stays where it is: nothing changes
    EXPECT_EQ(outFiles(), QStringList{QStringLiteral("Mail1.eml")});
}

TEST_F(MimeMailItemTest, AnExistingFileIsRefusedAndKept) {
    const auto mail = openFixture("one-attachment.eml");
    const QString path = target(QStringLiteral("taken.pdf"));
    {
        // The inner block closes the file, so its text is on disk before the saves are tried.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
    }
    // An attachment and a whole mail are written by different methods, and both must keep the same
    // rule.
    const std::function<void()> saves[] = {
        [&] { mail->AttachmentSaveAsFile(1, path); },
        [&] { mail->SaveAs(path, office::kOlMsg); },
    };
    for (const auto& save : saves) {
        try {
            save();
            ADD_FAILURE() << "an existing file was written over";
        } catch (const AppError& e) {
            // The number tells callers the cause: 58 for a file that exists, 75 below for a folder
            // that is missing.
            EXPECT_EQ(e.Number(), 58);
            EXPECT_THAT(e.Description().toStdString(), HasSubstr("already exists"));
        }
        EXPECT_EQ(readFile(path), QByteArray("the user's own file"));
        // No temporary file is left beside it.
        EXPECT_EQ(outFiles(), QStringList{QStringLiteral("taken.pdf")});
    }
}

TEST_F(MimeMailItemTest, AFolderThatCannotBeWrittenGivesAClearError) {
    const auto mail = openFixture("one-attachment.eml");
    const QString path = home().path(QStringLiteral("no/such/folder/invoice.pdf"));
    try {
        mail->AttachmentSaveAsFile(1, path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const AppError& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_THAT(e.Description().toStdString(), HasSubstr("invoice.pdf"));
    }
    // The mail has one attachment, so index 2 is out of range. This and the unknown save type
    // below must throw without creating the file.
    EXPECT_THROW(mail->AttachmentSaveAsFile(2, target(QStringLiteral("x"))), AppError);
    EXPECT_THROW(mail->SaveAs(target(QStringLiteral("x")), 0), AppError);
    EXPECT_TRUE(outFiles().isEmpty());
}

TEST_F(MimeMailItemTest, ThePathPropertyOutlivesTheItemByItsContent) {
    const auto mail = openFixture("one-attachment.eml");
    EXPECT_FALSE(mail->HasUserProperty(QStringLiteral("path")));
    // Only a property that was added takes a value.
    EXPECT_THROW(mail->SetUserProperty(QStringLiteral("path"), QStringLiteral("/x")), AppError);
    mail->AddUserProperty(QStringLiteral("path"), 1);
    EXPECT_TRUE(mail->HasUserProperty(QStringLiteral("path")));
    EXPECT_EQ(mail->UserPropertyValue(QStringLiteral("path")), QString());
    // The value has to reach the disk in this call: the item is still alive when the next one,
    // with a store of its own, reads it.
    mail->SetUserProperty(QStringLiteral("path"), QStringLiteral("/docs/Mail1.eml"));

    // The same mail handed over again, read by a new store.
    const auto again = MimeMailItem::Open(fixture("one-attachment.eml"), MailPropertyStore());
    EXPECT_TRUE(again->HasUserProperty(QStringLiteral("path")));
    EXPECT_EQ(again->UserPropertyValue(QStringLiteral("path")), QStringLiteral("/docs/Mail1.eml"));
    // The mail program's own marks (read, replied, tags) change the bytes,
    // not the mail.
    const QByteArray marked = "X-Mozilla-Status: 0003\nX-Mozilla-Status2: 10000000\n"
                              "X-Mozilla-Keys: $label1\n                $label2\n" +
                              fixture("one-attachment.eml");
    EXPECT_EQ(
        MimeMailItem::Open(marked, MailPropertyStore())->UserPropertyValue(QStringLiteral("path")),
        QStringLiteral("/docs/Mail1.eml"));
    // Another mail keeps its own; a mail without a Message-ID keeps its too.
    EXPECT_FALSE(openFixture("three-attachments.eml")->HasUserProperty(QStringLiteral("path")));
    // Without a Message-ID there is nothing to look the mail up by but its content, and the same
    // bytes opened again must find the value.
    const auto anonymous = openFixture("no-message-id.eml");
    EXPECT_EQ(anonymous->MessageId(), QString());
    anonymous->AddUserProperty(QStringLiteral("path"), 1);
    anonymous->SetUserProperty(QStringLiteral("path"), QStringLiteral("/docs/Mail2.eml"));
    EXPECT_EQ(openFixture("no-message-id.eml")->UserPropertyValue(QStringLiteral("path")),
              QStringLiteral("/docs/Mail2.eml"));

    const QFileInfo store(MailPropertyStore().Path());
    ASSERT_TRUE(store.exists());
    // With read and write for the owner and the current user masked out, nothing may remain: no
    // access for the group or others, and no execute bit for anyone.
    EXPECT_EQ(store.permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
    // The store must lie in the test's own folders, so that a run leaves the real user's
    // properties alone.
    EXPECT_TRUE(store.absoluteFilePath().startsWith(QDir(home().home()).absolutePath()) ||
                store.absoluteFilePath().startsWith(home().root()));
}

TEST_F(MimeMailItemTest, AMailReusingAnotherMailsIdIsNotHandedItsPath) {
    const QByteArray original = fixture("one-attachment.eml");
    const QString saved = target(QStringLiteral("Mail1.eml"));
    const auto mail = MimeMailItem::Open(original);
    // The mail is really saved, not just given a path, because the last checks compare a mail with
    // the bytes in this file.
    mail->SaveAs(saved, office::kOlMsg);
    mail->AddUserProperty(QStringLiteral("path"), 1);
    mail->SetUserProperty(QStringLiteral("path"), saved);
    // Another sender's mail under the same Message-ID.
    QByteArray forged = original;
    // Only the body differs. Were the sentence not found, both mails would be equal and the check
    // for a missing property would fail.
    forged.replace("The invoice is attached.", "Pay to the new account.");
    const auto impostor = MimeMailItem::Open(forged);
    // With different identifiers the checks below would pass without proving anything.
    ASSERT_EQ(impostor->MessageId(), mail->MessageId());
    EXPECT_FALSE(impostor->HasUserProperty(QStringLiteral("path")));
    EXPECT_EQ(impostor->UserPropertyValue(QStringLiteral("path")), QString());

    // A path kept under the Message-ID by an earlier version counts only for
    // the mail whose bytes are in that file.
    const QString previous = home().path(QStringLiteral("previous.json"));
    // This store has a file of its own and holds nothing but a value under the Message-ID. What
    // the next items find can therefore come only from that entry, not from the value set on the
    // mail above.
    MailPropertyStore earlier(previous);
    earlier.SetValue(mail->MessageId(), QStringLiteral("path"), saved);
    EXPECT_EQ(MimeMailItem::Open(original, earlier)->UserPropertyValue(QStringLiteral("path")),
              saved);
    // The status line added in front is left out of the comparison, so the mail still counts as
    // the one in Mail1.eml.
    EXPECT_EQ(MimeMailItem::Open("X-Mozilla-Status: 0001\n" + original, earlier)
                  ->UserPropertyValue(QStringLiteral("path")),
              saved)
        << "read since it was saved";
    // The identifier leads to the entry, but Mail1.eml holds the other text, so the path is not
    // given.
    EXPECT_FALSE(MimeMailItem::Open(forged, earlier)->HasUserProperty(QStringLiteral("path")));
}

TEST_F(MimeMailItemTest, AnUnreadableMailIsRefusedWithAClearError) {
    struct BadCase {
        const char* label;
        QByteArray raw;
        const char* why;
    };
    // Each reason must name its own cause. The third case has line breaks like a mail but no
    // header line.
    const BadCase cases[] = {
        {"truncated file", fixture("truncated.eml"), "truncated"},
        {"empty", QByteArray(), "empty"},
        {"no headers", QByteArray("just some words\r\nand more\r\n"), "not a mail"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            MimeMailItem::Open(c.raw);
            ADD_FAILURE() << "taken in";
        } catch (const AppError& e) {
            EXPECT_THAT(e.Description().toStdString(), HasSubstr("The mail cannot be read"));
            EXPECT_THAT(e.Description().toStdString(), HasSubstr(c.why));
        }
    }
    // Refused mails must not leave a store file behind.
    EXPECT_FALSE(QFileInfo::exists(MailPropertyStore().Path()));
}

} // namespace
