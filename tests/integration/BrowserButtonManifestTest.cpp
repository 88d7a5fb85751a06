/*
 * Checks both ends of the Firefox toolbar button: the extension's own manifest and script, and the
 * host manifest written by the register command. The two ends must agree on the host name and the
 * extension id, so both are compared with the constants in the browserhost namespace. The command
 * runs in this process against the fixture's home folder, and the tests then read back the file it
 * wrote. Its return code tells a bad command line from a sender that cannot be used.
 */
#include "TallybookTest.h"

#include "app/integration/BrowserHostCommand.h"
#include "controls/interproc/BrowserHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

namespace bh = interproc::browserhost;

// The macro must expand to a string literal, since QStringLiteral works only on one.
const QString kExtension = QStringLiteral(TALLYBOOK_FIREFOX_EXTENSION);

// A file that cannot be opened gives empty bytes. readJson then reports it as a parse error
// together with the path.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// EXPECT is used because ASSERT cannot leave a function that returns a value. After a failure the
// object is empty, so the caller's lookups fail as well instead of crashing.
QJsonObject readJson(const QString& path) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << path.toStdString() << ": " << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject()) << path.toStdString();
    return doc.object();
}

class BrowserButtonManifestTest : public TallybookTest {
protected:
    QString manifestFolder() {
        return QDir(home().home()).filePath(QString::fromLatin1(bh::kManifestFolder));
    }
    QString hostManifest() {
        return QDir(manifestFolder()).filePath(QString::fromLatin1(bh::kHostName) + ".json");
    }
    // The option itself goes first in the list, as on a real command line. An empty program folder
    // means that the sender has to come from the arguments.
    int registerHost(const QStringList& more, const QString& programFolder = QString()) {
        return RunRegisterBrowserHost(QStringList{kRegisterBrowserHostOption} + more, home().home(),
                                      programFolder);
    }
};

TEST_F(BrowserButtonManifestTest, TheExtensionAsksOnlyForWhatTheButtonNeeds) {
    const QJsonObject manifest = readJson(kExtension + "/manifest.json");
    EXPECT_EQ(manifest.value("manifest_version").toInt(), 2);
    EXPECT_EQ(manifest.value("browser_action").toObject().value("default_title").toString(),
              "Tallybook");
    EXPECT_EQ(manifest.value("browser_specific_settings")
                  .toObject()
                  .value("gecko")
                  .toObject()
                  .value("id")
                  .toString(),
              QString::fromLatin1(bh::kExtensionId));
    QStringList permissions;
    for (const QJsonValue& p : manifest.value("permissions").toArray())
        permissions << p.toString();
    // Sorting keeps the order in the manifest out of the comparison, so an added permission fails
    // the test but a moved one does not.
    permissions.sort();
    // The tab's address on a click, and the host: nothing else.
    EXPECT_EQ(permissions, (QStringList{"activeTab", "nativeMessaging"}));
    EXPECT_FALSE(manifest.contains("host_permissions"));
    EXPECT_FALSE(manifest.contains("content_scripts"));

    // Every file the manifest names is there, and the script calls our host.
    const QJsonObject action = manifest.value("browser_action").toObject();
    // On the toolbar from the start, not in the extensions panel.
    EXPECT_EQ(action.value("default_area").toString(), "navbar");
    const QStringList scripts{
        manifest.value("background").toObject().value("scripts").toArray().at(0).toString()};
    for (const QString& name : scripts + QStringList{action.value("default_icon").toString()})
        EXPECT_TRUE(QFileInfo(kExtension + "/" + name).isFile()) << name.toStdString();
    const QString script = QString::fromUtf8(readAll(kExtension + "/" + scripts.front()));
    // The raw string needs its own delimiter because the pattern contains a closing bracket
    // followed by a quote, which would end a plain one. The script has to keep this exact form of
    // the HOST line, or the match fails.
    const auto call = QRegularExpression(R"re(const HOST = "([^"]+)";)re").match(script);
    ASSERT_TRUE(call.hasMatch());
    EXPECT_EQ(call.captured(1), QString::fromLatin1(bh::kHostName));
}

TEST_F(BrowserButtonManifestTest, TheCommandRegistersTheSenderForThatExtensionOnly) {
    // The canonical path has symbolic links and dots resolved. The manifest must hold the same
    // form even when --sender is given the path as the build spells it.
    const QString sender = QFileInfo(QStringLiteral(TALLYBOOK_SEND)).canonicalFilePath();
    // Beside the program, and named on the command line.
    for (const auto& arguments :
         {std::pair{QStringList{}, QFileInfo(sender).path()},
          std::pair{QStringList{"--sender", QStringLiteral(TALLYBOOK_SEND)}, QString()}}) {
        // The second round writes over the manifest of the first, so it also covers registering
        // again.
        ASSERT_EQ(registerHost(arguments.first, arguments.second), 0);
        const QJsonObject host = readJson(hostManifest());
        EXPECT_EQ(host.value("name").toString(), QString::fromLatin1(bh::kHostName));
        EXPECT_EQ(host.value("type").toString(), "stdio");
        EXPECT_EQ(host.value("path").toString(), sender);
        EXPECT_TRUE(QFileInfo(host.value("path").toString()).isAbsolute());
        EXPECT_EQ(host.value("allowed_extensions").toArray(),
                  QJsonArray{QString::fromLatin1(bh::kExtensionId)});
        // The mail program reads the same folder: its host's manifest lies beside.
        EXPECT_EQ(
            QDir(manifestFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"tallybook_mail.json", QString::fromLatin1(bh::kHostName) + ".json"}))
            << "replaced whole, nothing left beside them";
    }
}

TEST_F(BrowserButtonManifestTest, AFailedCommandLeavesTheRegisteredHostAlone) {
    ASSERT_EQ(registerHost({"--sender", QStringLiteral(TALLYBOOK_SEND)}), 0);
    // The bytes of a good registration are kept, so that even a rewrite with other spacing would
    // be noticed.
    const QByteArray registered = readAll(hostManifest());
    // Code 2 stands for arguments that cannot be understood, and code 1 for a sender that is
    // absent or not a file. The last row gives no --sender, so the program folder is searched, and
    // the home folder holds none.
    struct {
        const char* name;
        QStringList arguments;
        QString programFolder;
        int code;
    } table[] = {
        {"an unknown option", {"--force"}, {}, 2},
        {"--sender without a value", {"--sender"}, {}, 2},
        {"no program there", {"--sender", home().home() + "/nothing"}, {}, 1},
        {"a folder for a program", {"--sender", home().home()}, {}, 1},
        {"no sender beside the program", {}, home().home(), 1},
    };
    for (const auto& row : table) {
        EXPECT_EQ(registerHost(row.arguments, row.programFolder), row.code) << row.name;
        // Checked after each row and not once at the end, so the message names the command that
        // touched the file.
        EXPECT_EQ(readAll(hostManifest()), registered) << row.name;
    }
}

} // namespace
