/*
 * Registers the sender program as native-messaging host for the browser and for Thunderbird by
 * writing a JSON manifest for each. RunRegisterBrowserHost checks the arguments, then settles the
 * sender's path and the home folder, and only after that writes, so a refused command leaves the
 * disk untouched. It gets both folders as parameters; RegisterBrowserHostMain passes the real
 * ones. Failures go through say, which prints the text and gives back the exit code.
 */
#include "BrowserHostCommand.h"

#include "controls/interproc/BrowserHost.h"
#include "platform/core/AppPaths.h"
#include "platform/office/MailBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>

const QString kRegisterBrowserHostOption = QStringLiteral("--register-browser-host");

namespace {

namespace bh = interproc::browserhost;

const char* const kUsage = "Usage: tallybook --register-browser-host [--sender PATH]";

int say(int code, const QString& text) {
    QTextStream(stderr) << text << Qt::endl;
    return code;
}

int usage(const QString& problem) {
    return say(2, problem + QLatin1Char('\n') + QString::fromLatin1(kUsage));
}

} // namespace

// Works on the raw argv, so it can be asked before a QCoreApplication exists.
bool IsRegisterBrowserHostCommand(int argc, char* argv[]) {
    return argc > 1 && QString::fromLocal8Bit(argv[1]) == kRegisterBrowserHostOption;
}

namespace {

namespace mb = office::mailbridge;

// The extension list holds this one id, so the manifest admits no other extension.
QByteArray hostManifest(const char* name, const QString& description, const QString& senderPath,
                        const char* extensionId) {
    const QJsonObject manifest{
        {QStringLiteral("name"), QString::fromLatin1(name)},
        {QStringLiteral("description"), description},
        {QStringLiteral("path"), senderPath},
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("allowed_extensions"), QJsonArray{QString::fromLatin1(extensionId)}},
    };
    return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
}

// Written whole under another name and then renamed: the browser or the mail
// program never reads half a manifest.
bool writeManifest(const QString& home, const char* folderName, const char* hostName,
                   const QByteArray& manifest, QString& path) {
    const QString folder = QDir(home).filePath(QString::fromLatin1(folderName));
    // path also serves the error message: it names the folder if that cannot be made, later the
    // file with the reason added, and on success the file written.
    path = folder;
    if (!QDir().mkpath(folder))
        return false;
    path = QDir(folder).filePath(QString::fromLatin1(hostName) + QStringLiteral(".json"));
    QSaveFile file(path);
    // commit does the rename; if a step before it fails it is not reached, and an earlier manifest
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(manifest) < 0 || !file.commit()) {
        path += QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

QByteArray BrowserHostManifest(const QString& senderPath) {
    return hostManifest(
        bh::kHostName,
        QStringLiteral("Hands the address of the browser's page to the running Tallybook"),
        senderPath, bh::kExtensionId);
}

QByteArray MailHostManifest(const QString& senderPath) {
    return hostManifest(
        mb::kHostName,
        QStringLiteral("Hands Thunderbird's displayed messages and mails to the running Tallybook"),
        senderPath, mb::kExtensionId);
}

int RunRegisterBrowserHost(const QStringList& arguments, const QString& home,
                           const QString& programFolder) {
    // value(0) gives an empty string for an empty list, so a call without arguments ends here too.
    if (arguments.value(0) != kRegisterBrowserHostOption)
        return usage(QStringLiteral("The command starts with ") + kRegisterBrowserHostOption);
    QString sender;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != QLatin1String("--sender"))
            return usage(QStringLiteral("Unknown argument ") + arguments[i]);
        if (i + 1 >= arguments.size())
            return usage(QStringLiteral("--sender needs a value"));
        // ++i takes the value along with its option: with --sender at index 1 the path is read at
        // 2 and the loop goes on at 3. A repeated --sender replaces the earlier one.
        const QFileInfo given(arguments[++i]);
        if (!given.isFile() || !given.isExecutable())
            return say(1, QStringLiteral("No program at ") + given.absoluteFilePath());
        // The manifest needs an absolute path; the canonical one also has symbolic links resolved.
        sender = given.canonicalFilePath();
    }
    if (sender.isEmpty())
        sender = AppPaths::sender(programFolder);
    if (sender.isEmpty())
        return say(1, QStringLiteral("tallybook-send was not found beside the program in ") +
                          programFolder + QStringLiteral("; give it with --sender"));
    if (home.isEmpty())
        return say(1, QStringLiteral("No home folder to register the host in"));

    const struct {
        const char* folder;
        const char* host;
        QByteArray manifest;
        const char* what;
    } hosts[] = {
        {bh::kManifestFolder, bh::kHostName, BrowserHostManifest(sender), "the browser button's"},
        {mb::kManifestFolder, mb::kHostName, MailHostManifest(sender), "Thunderbird's buttons'"},
    };
    // The first failure ends the command; a manifest written before it stays in place.
    for (const auto& host : hosts) {
        QString path;
        if (!writeManifest(home, host.folder, host.host, host.manifest, path))
            return say(1, QStringLiteral("Cannot write ") + path);
        QTextStream(stdout) << "Registered " << sender << " as " << host.what << " host in " << path
                            << Qt::endl;
    }
    return 0;
}

int RegisterBrowserHostMain(int argc, char* argv[]) {
    // Has to exist before arguments() and applicationDirPath() are called below.
    QCoreApplication app(argc, argv);
    return RunRegisterBrowserHost(QCoreApplication::arguments().mid(1), QDir::homePath(),
                                  QCoreApplication::applicationDirPath());
}
