/*
 * Tests the way of a document to the printer: the route chosen for it, the conversion of office
 * files to PDF by soffice, the hand-over to lp, and the message that comes back when a step fails.
 * Most tests give the launcher a function that plays the programs and then look at the recorded
 * command lines. The last two install the real SystemLauncher instead and run LibreOffice, or are
 * skipped without it. An Outcome keeps three things apart: printed, stopped by the caller, and
 * failed with a message.
 */
#include "ShellFixture.h"

#include "app/foundation/DocumentPrinter.h"
#include "app/foundation/ShellRoutines.h"
#include "platform/desktop/SystemLauncher.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

using Route = DocumentPrinter::Route;

// The first bytes of an OLE compound file (old Word and Excel files) and of
// a zip archive (the newer office files).
const QByteArray kOle("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// A .docx and a plain .zip both start with these bytes in the tests below, yet only the first can
// be printed, so the name counts as well as the content.
const QByteArray kZip("PK\x03\x04", 4);

class DocumentPrinterTest : public ShellFixture {
protected:
    // The conversion as LibreOffice does it: a PDF of the document's name in
    // the folder after --outdir.
    static desktop::ProgramOutcome convertWell(const QString& program, const QStringList& args,
                                               const std::function<bool()>& = {}) {
        // Programs other than soffice, such as lp, just finish here without doing anything.
        desktop::ProgramOutcome outcome;
        outcome.result = desktop::ProgramOutcome::Result::Finished;
        if (program == QLatin1String("soffice")) {
            const QString outdir = args.value(args.indexOf(QStringLiteral("--outdir")) + 1);
            // Takes the document to be the last argument and drops only its last extension: "Lease
            // 'final'.docx" becomes "Lease 'final'.pdf".
            QFile pdf(outdir + QLatin1Char('/') + QFileInfo(args.last()).completeBaseName() +
                      QStringLiteral(".pdf"));
            if (pdf.open(QIODevice::WriteOnly))
                pdf.write("%PDF-1.4\n");
        }
        return outcome;
    }
    // Plays a program that ran to its end, with the exit code and output the case needs. A program
    // that isn't there is played by an outcome left at its defaults.
    static desktop::ProgramOutcome finished(int exitCode, const QString& output) {
        desktop::ProgramOutcome outcome;
        outcome.result = desktop::ProgramOutcome::Result::Finished;
        outcome.exitCode = exitCode;
        outcome.output = output;
        return outcome;
    }
};

// Each case writes a file first, since RouteOf takes a path. Files that go to the spooler are
// printed as they are, Office ones need the conversion first, and None means that printing is
// refused.
TEST_F(DocumentPrinterTest, EachKindGoesTheRoadThatCanPrintIt) {
    const struct {
        const char* name;
        QByteArray content;
        Route route;
    } cases[] = {
        {"a.pdf", "%PDF-1.4\n", Route::Spooler},
        {"a.txt", "plain\n", Route::Spooler},
        {"a.png", "\x89PNG\r\n\x1a\n", Route::Spooler},
        {"a.doc", kOle, Route::Office},
        {"a.xls", kOle, Route::Office},
        {"a.docx", kZip, Route::Office},
        {"a.xlsx", kZip, Route::Office},
        {"a.odt", kZip, Route::Office},
        {"a.ods", kZip, Route::Office},
        {"a.rtf", "{\\rtf1\\ansi text\\par}", Route::Office},
        {"a.html", "<html><body>x</body></html>", Route::Office},
        {"a.zip", kZip, Route::None},
        {"a.bin", QByteArray("\x00\x01\x02\x03", 4), Route::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentPrinter::RouteOf(file(QString::fromLatin1(c.name), c.content)), c.route)
            << c.name;
}

TEST_F(DocumentPrinterTest, AnOfficeFileIsTurnedIntoPdfAndThatIsPrinted) {
    launcher().onRunToEnd = convertWell;
    // The space and the quotes in the name would break a command line put together as one string;
    // here they have to arrive unchanged in a single argument.
    const QString doc = file(QStringLiteral("Lease 'final'.docx"), kZip);
    const DocumentPrinter::Outcome printed = DocumentPrinter::Print(doc);
    ASSERT_TRUE(printed.printed) << printed.message.toStdString();
    EXPECT_EQ(printed.message, QStringLiteral("Lease 'final'.docx was sent to the printer."));
    // The order matters, as lp gets the PDF that soffice made. A different number of programs ends
    // the test here, before the entries are read by index.
    ASSERT_EQ(programs(), (QStringList{"soffice", "lp"}));
    const QStringList convert = launcher().started[0].arguments;
    EXPECT_TRUE(convert.contains(QStringLiteral("--headless")));
    // Takes the option together with the argument after it, so the test also fails when the two
    // are not neighbours.
    EXPECT_EQ(convert.mid(convert.indexOf(QStringLiteral("--convert-to")), 2),
              (QStringList{"--convert-to", "pdf"}));
    EXPECT_EQ(convert.last(), doc) << "the document is one argument, as it is";
    // With a profile of its own the conversion runs beside a LibreOffice the user has open; with a
    // shared profile the call would be passed on to that running instance.
    EXPECT_TRUE(convert.first().startsWith(QStringLiteral("-env:UserInstallation=file://")))
        << "an office profile of the program's own";
    const QStringList spool = launcher().started[1].arguments;
    ASSERT_EQ(spool.size(), 2);
    // The "--" ends the options, so a file name that begins with a dash isn't read as one.
    EXPECT_EQ(spool[0], QStringLiteral("--"));
    EXPECT_TRUE(spool[1].endsWith(QStringLiteral("/Lease 'final'.pdf")));
    EXPECT_FALSE(QFile::exists(spool[1])) << "the PDF goes once it is spooled";
}

TEST_F(DocumentPrinterTest, WhateverStopsPrintingIsToldInItsMessage) {
    const QString pdf = file(QStringLiteral("a.pdf"), "%PDF-1.4\n");
    const QString odt = file(QStringLiteral("b.odt"), kZip);
    using Programs = std::function<desktop::ProgramOutcome(const QString&, const QStringList&,
                                                           const std::function<bool()>&)>;
    // The same empty outcome serves two cases: for the PDF the missing program is the print
    // command, for the .odt it is LibreOffice, and each has its own advice.
    const auto none = [](const QString&, const QStringList&, const std::function<bool()>&) {
        return desktop::ProgramOutcome();
    };
    const struct {
        const char* what;
        QString path;
        Programs programs;
        const char* says;
    } cases[] = {
        {"no print command", pdf, none, "Install the package cups-client"},
        {"no printer", pdf,
         [](const QString&, const QStringList&, const std::function<bool()>&) {
             // What the failing program printed has to reach the message, since it tells the user
             // more than the exit code.
             return finished(1, QStringLiteral("lp: Error - No default destination."));
         },
         "lp: Error - No default destination."},
        {"no office", odt, none, "LibreOffice is not installed"},
        {"no PDF made", odt,
         [](const QString&, const QStringList&, const std::function<bool()>&) {
             // The exit code is 0, but no PDF was written. Success of the conversion is therefore
             // judged by the file and not by the exit code alone.
             return finished(0, QStringLiteral("Error: source file could not be loaded"));
         },
         "Error: source file could not be loaded"},
        {"a kind nothing prints", file(QStringLiteral("c.zip"), kZip), nullptr, "cannot print"},
        {"a file gone", path(QStringLiteral("gone.pdf")), nullptr, "gone.pdf was not found"},
    };
    for (const auto& c : cases) {
        // For the last two cases this is an empty function, which also removes the one left by the
        // case before.
        launcher().onRunToEnd = c.programs;
        const DocumentPrinter::Outcome outcome = DocumentPrinter::Print(c.path);
        EXPECT_FALSE(outcome.printed) << c.what;
        // A failure must not look like a stop, because a stop carries no message for the user.
        EXPECT_FALSE(outcome.stopped) << c.what;
        EXPECT_TRUE(outcome.message.contains(QString::fromLatin1(c.says)))
            << c.what << ": " << outcome.message.toStdString();
    }
    EXPECT_TRUE(boxes().texts().isEmpty()) << "the printer shows nothing itself";
}

// The real office, headless, with a print command in lp's place that keeps
// what it was given: there is no printer here.
TEST_F(DocumentPrinterTest, HeadlessLibreOfficeTurnsADocumentIntoThePdfThatIsSpooled) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup.sh installs it)";
    // setLauncher hands back the launcher it replaces. It is kept here and put back below, so that
    // later tests don't start real programs.
    auto previous = desktop::setLauncher(std::make_unique<desktop::SystemLauncher>());
    const QString bin = home().path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString kept = home().path(QStringLiteral("spooled.pdf"));
    // The script insists on "--" as the first argument and copies the second, the PDF, to the kept
    // path. The copy is needed because the PDF itself is removed once it is spooled.
    writeText(bin + QStringLiteral("/lp"),
              QStringLiteral("#!/bin/sh\n[ \"$1\" = \"--\" ] || exit 2\ncp \"$2\" '%1' || exit 1\n"
                             "echo 'request id is test-1 (1 file(s))'\n")
                  .arg(kept));
    // Without the execute right the search along PATH would pass over the script.
    QFile::setPermissions(bin + QStringLiteral("/lp"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so its lp is found before one of the system, and the old entries
    // stay because soffice is still looked up there.
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const QString doc =
        file(QStringLiteral("minutes.rtf"), "{\\rtf1\\ansi Minutes of the meeting\\par}");
    const DocumentPrinter::Outcome printed = DocumentPrinter::Print(doc);
    // PATH and launcher are restored before the first check, as a failing ASSERT leaves the
    // function at once and would skip anything after it.
    qputenv("PATH", path);
    desktop::setLauncher(std::move(previous));
    EXPECT_TRUE(printed.printed) << printed.message.toStdString();
    QFile pdf(kept);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
}

// The real office stopped while it converts a long page: no process of its
// profile stays, and neither its PDF folder nor a lock beside the document.
TEST_F(DocumentPrinterTest, AStoppedConversionLeavesNoOfficeAndNoFiles) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup.sh installs it)";
    auto previous = desktop::setLauncher(std::make_unique<desktop::SystemLauncher>());
    // Twenty thousand paragraphs keep the office busy long enough for the stop to fall inside the
    // conversion.
    QString page = QStringLiteral("<html><body>");
    for (int i = 0; i < 20000; ++i)
        page += QStringLiteral("<p>Clause %1 of the lease.</p>").arg(i);
    const QString doc = file(QStringLiteral("lease.html"), page.toUtf8());
    // Stopped once the office has had a while to get going.
    int looks = 0;
    // The function is asked again and again while the conversion runs: calls 1 to 15 return false,
    // and the 16th returns true and stops it.
    const DocumentPrinter::Outcome outcome =
        DocumentPrinter::Print(doc, [&looks] { return ++looks > 15; });
    desktop::setLauncher(std::move(previous));
    EXPECT_TRUE(outcome.stopped) << outcome.message.toStdString();
    EXPECT_FALSE(outcome.printed);
    // The caller asked for the stop, so there is nothing to tell the user.
    EXPECT_TRUE(outcome.message.isEmpty()) << outcome.message.toStdString();
    // The profile's path is part of the office's command line and lies in the test's own home, so
    // a LibreOffice running for someone else isn't counted.
    const QByteArray profile = (home().home() + QStringLiteral("/office-print-profile")).toUtf8();
    QStringList running;
    // Each process has a folder here with its command line in it. Folders without a readable
    // cmdline are passed over, and so is a process that ends during the loop.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(profile))
            running << pid;
    }
    EXPECT_TRUE(running.isEmpty()) << "still running: " << running.join(' ').toStdString();
    EXPECT_TRUE(QDir(home().home()).entryList({QStringLiteral("print-*")}, QDir::Dirs).isEmpty());
    // LibreOffice's lock file has a name that starts with a dot, so hidden files have to be listed
    // for the check to notice one.
    EXPECT_EQ(QDir(QFileInfo(doc).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"lease.html"});
}

} // namespace
