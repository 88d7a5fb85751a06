/*
 * Prints one file by choosing a route from its MIME type and running outside programs to their
 * end. Print checks that the file is there and asks RouteOf for the route; spool then hands a
 * printable file to lp, while convertAndSpool first has soffice write a PDF into a temporary
 * folder and passes that PDF to the same spool. Each way out is an Outcome: printed, stopped as
 * the caller asked, or failed with a message for the user. The calls block until the programs end,
 * run out of time or are stopped.
 */
#include "DocumentPrinter.h"

#include "FoundationLog.h"
#include "platform/desktop/Launcher.h"

#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Kinds LibreOffice turns into pages. Checked first: rich text and web pages
// also count as plain text, which lp would print as their source.
const char* const kOfficeTypes[] = {
    "application/msword",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    "application/vnd.oasis.opendocument.text",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.presentation",
    "application/vnd.oasis.opendocument.graphics",
    "application/rtf",
    "text/rtf",
    "text/html",
};
// Kinds the print spooler turns into pages by itself.
const char* const kSpoolerTypes[] = {
    "application/pdf", "application/postscript",
    "text/plain",      "image/jpeg",
    "image/png",       "image/tiff",
    "image/gif",
};

// The range is half open: last is never read. QMimeType::inherits holds for the type itself and
// for its ancestors, so C++ source, whose type descends from text/plain, matches the spooler list
// without being named there.
bool inheritsAny(const QMimeType& type, const char* const* first, const char* const* last) {
    for (; first != last; ++first)
        if (type.inherits(QString::fromLatin1(*first)))
            return true;
    return false;
}

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// The last lines a program wrote: enough to say why, not a screenful.
QString tail(const QString& output) {
    // Blank lines are dropped before counting, so the limit is four lines with text: from a, b, c,
    // d, e, f the loop removes a and b. Empty output gives an empty string, which the callers test
    // for.
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    while (lines.size() > 4)
        lines.removeFirst();
    return lines.join(QLatin1Char('\n')).trimmed();
}

DocumentPrinter::Outcome failed(const QString& why) {
    return {false, false, why};
}

// Failed and stopped prints both have printed false; the stopped flag is what tells them apart,
// and the empty message leaves nothing to show the user.
DocumentPrinter::Outcome stoppedAsAsked() {
    return {false, true, {}};
}

} // namespace

// A type that descends from neither list, such as application/octet-stream for unrecognised data,
// ends as None.
DocumentPrinter::Route DocumentPrinter::RouteOf(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (inheritsAny(type, std::begin(kOfficeTypes), std::end(kOfficeTypes)))
        return Route::Office;
    if (inheritsAny(type, std::begin(kSpoolerTypes), std::end(kSpoolerTypes)))
        return Route::Spooler;
    return Route::None;
}

DocumentPrinter::Outcome DocumentPrinter::Print(const QString& path,
                                                const std::function<bool()>& stopAsked) {
    const QFileInfo info(path);
    // isFile() is false for a folder as well as for a missing path, so both end here before their
    // type is looked at.
    if (!info.isFile())
        return failed(
            QStringLiteral("There is nothing to print: the file %1 was not found.").arg(path));
    switch (RouteOf(path)) {
    case Route::Spooler:
        return spool(path, nameOf(path), stopAsked);
    case Route::Office:
        return convertAndSpool(path, stopAsked);
    // None leaves the switch for the message below. There is no default label, so a compiler can
    // warn when a new Route is not handled.
    case Route::None:
        break;
    }
    return failed(QStringLiteral("Tallybook cannot print documents of this kind (%1): %2.\nOpen "
                                 "the document and print it from its own program.")
                      .arg(QMimeDatabase().mimeTypeForFile(path).comment(), nameOf(path)));
}

// shownName is separate from file because a converted document is printed from a temporary PDF,
// while the messages must name the document the user chose.
DocumentPrinter::Outcome DocumentPrinter::spool(const QString& file, const QString& shownName,
                                                const std::function<bool()>& stopAsked) {
    // "--" ends the options: a file name cannot pass for one.
    const desktop::ProgramOutcome lp = desktop::launcher().runToEnd(
        QStringLiteral("lp"), {QStringLiteral("--"), file}, kSpoolLimitMs, stopAsked);
    switch (lp.result) {
    case desktop::ProgramOutcome::Result::NotStarted:
        return failed(QStringLiteral("Printing could not start: the print command \"lp\" is not "
                                     "installed.\nInstall the package cups-client, then print %1 "
                                     "again.")
                          .arg(shownName));
    case desktop::ProgramOutcome::Result::TimedOut:
        // The limit is in milliseconds, the message in seconds: 30000 / 1000 gives 30. The name is
        // put in last, so a "%1" inside a file name is not taken for a place to fill.
        return failed(QStringLiteral("The print service did not answer within %1 seconds; %2 was "
                                     "not printed.")
                          .arg(kSpoolLimitMs / 1000)
                          .arg(shownName));
    case desktop::ProgramOutcome::Result::Stopped:
        return stoppedAsAsked();
    // Both go on to succeeded(), which decides between the success message and the failure below.
    case desktop::ProgramOutcome::Result::Crashed:
    case desktop::ProgramOutcome::Result::Finished:
        break;
    }
    // Success means that lp accepted the request; paper may come out later or not at all.
    if (lp.succeeded()) {
        qCInfo(lcFoundation) << "print request taken:" << tail(lp.output);
        return {true, false, QStringLiteral("%1 was sent to the printer.").arg(shownName)};
    }
    // When lp wrote nothing, its exit status stands in as the reason, for example "lp ended with
    // status 1."
    const QString why = tail(lp.output);
    return failed(
        QStringLiteral("The print service did not take %1.\n%2")
            .arg(shownName, why.isEmpty()
                                ? QStringLiteral("lp ended with status %1.").arg(lp.exitCode)
                                : why));
}

DocumentPrinter::Outcome DocumentPrinter::convertAndSpool(const QString& path,
                                                          const std::function<bool()>& stopAsked) {
    const QString name = nameOf(path);
    // The X's are replaced by random characters, so two prints at once get separate folders. The
    // folder and the PDF in it are deleted when out leaves scope, on each return below.
    QTemporaryDir out(AppPaths::home() + QStringLiteral("/print-XXXXXX"));
    if (!out.isValid())
        return failed(QStringLiteral("%1 was not printed: no folder for its PDF could be made in "
                                     "%2 (%3).")
                          .arg(name, AppPaths::home(), out.errorString()));
    // A profile of its own: an office the user has open would otherwise take
    // the request and convert nothing.
    const QString profile = AppPaths::home() + QStringLiteral("/office-print-profile");
    // UserInstallation takes a file URL, not a plain path. The document goes in as an absolute
    // path, so it does not depend on soffice's working directory and cannot begin with a dash like
    // an option.
    const desktop::ProgramOutcome office = desktop::launcher().runToEnd(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
         out.path(), QFileInfo(path).absoluteFilePath()},
        kConvertLimitMs, stopAsked);
    switch (office.result) {
    case desktop::ProgramOutcome::Result::NotStarted:
        return failed(QStringLiteral("Printing %1 needs LibreOffice to turn it into PDF, and "
                                     "LibreOffice is not installed (the program \"soffice\" was "
                                     "not found).")
                          .arg(name));
    case desktop::ProgramOutcome::Result::TimedOut:
        return failed(QStringLiteral("LibreOffice did not turn %1 into PDF within %2 seconds; it "
                                     "was not printed.")
                          .arg(name)
                          .arg(kConvertLimitMs / 1000));
    case desktop::ProgramOutcome::Result::Stopped:
        return stoppedAsAsked();
    case desktop::ProgramOutcome::Result::Crashed:
    case desktop::ProgramOutcome::Result::Finished:
        break;
    }
    // The folder was new and empty, so a PDF found in it comes from this run. Looking for it
    // avoids working out the name LibreOffice gave it.
    const QStringList made =
        QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    // Both tests are needed: soffice can end without an error status and still have written no
    // PDF.
    if (!office.succeeded() || made.isEmpty()) {
        const QString why = tail(office.output);
        return failed(QStringLiteral("LibreOffice could not turn %1 into PDF, so it was not "
                                     "printed.%2")
                          .arg(name, why.isEmpty() ? QString() : QStringLiteral("\n") + why));
    }
    // The user may ask to stop just as soffice ends; asking again here keeps the finished PDF from
    // reaching lp. stopAsked is empty by default, and calling an empty std::function throws, hence
    // the first test.
    if (stopAsked && stopAsked())
        return stoppedAsAsked();
    // lp hands the file to the spooler before it ends, so the folder can go.
    return spool(out.filePath(made.constFirst()), name, stopAsked);
}
