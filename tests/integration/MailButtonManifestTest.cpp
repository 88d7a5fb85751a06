/*
 * Checks that the mail extension and the program agree on the names they share. One test compares
 * the extension's manifest and background script with the constants of the mail bridge; the other
 * runs the registration command on the test's home folder and reads back the host manifest it
 * writes. A host name or extension id changed on one side alone makes a test fail.
 */
#include "TallybookTest.h"

#include "app/integration/BrowserHostCommand.h"
#include "platform/office/MailBridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

namespace mb = office::mailbridge;

const QString kExtension_MailButtonManifestTest = QStringLiteral(TALLYBOOK_THUNDERBIRD_EXTENSION);

// The checks are non-fatal so that a value can be returned. A file that can't be opened gives no
// bytes and so fails as a parse error too; the caller then gets an empty object, whose lookups
// yield empty strings.
QJsonObject readJson_MailButtonManifestTest(const QString& path, QByteArray* text = nullptr) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    if (text)
        *text = bytes;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << path.toStdString() << ": " << error.errorString().toStdString();
    return doc.object();
}

class MailButtonManifestTest : public TallybookTest {};

TEST_F(MailButtonManifestTest, TheExtensionAsksOnlyForWhatItsTwoEntriesNeed) {
    const QJsonObject manifest =
        readJson_MailButtonManifestTest(kExtension_MailButtonManifestTest + "/manifest.json");
    EXPECT_EQ(manifest.value("browser_specific_settings")
                  .toObject()
                  .value("gecko")
                  .toObject()
                  .value("id")
                  .toString(),
              QString::fromLatin1(mb::kExtensionId));
    const QJsonObject button = manifest.value("message_display_action").toObject();
    EXPECT_EQ(button.value("default_title").toString(), "Tallybook");
    EXPECT_EQ(button.value("type").toString(), "menu");
    QStringList permissions;
    for (const QJsonValue& p : manifest.value("permissions").toArray())
        permissions << p.toString();
    // Sorting makes the order in the manifest irrelevant. The comparison of whole lists fails on
    // an added permission as well as on a missing one.
    permissions.sort();
    // The entries on the button, the displayed message and its raw mail, the
    // host: nothing else.
    EXPECT_EQ(permissions, (QStringList{"menus", "messagesRead", "nativeMessaging"}));
    for (const char* key : {"host_permissions", "content_scripts", "optional_permissions"})
        EXPECT_FALSE(manifest.contains(key)) << key;

    // If any step of this lookup is missing, the name is empty, the path below names just the
    // folder, and isFile fails.
    const QString scriptName =
        manifest.value("background").toObject().value("scripts").toArray().at(0).toString();
    for (const QString& name : {scriptName, button.value("default_icon").toString()})
        EXPECT_TRUE(QFileInfo(kExtension_MailButtonManifestTest + "/" + name).isFile())
            << name.toStdString();
    QFile scriptFile(kExtension_MailButtonManifestTest + "/" + scriptName);
    ASSERT_TRUE(scriptFile.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(scriptFile.readAll());
    // The raw string has its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote. The script must declare HOST in exactly this form, spacing included.
    const auto host = QRegularExpression(R"re(const HOST = "([^"]+)";)re").match(script);
    ASSERT_TRUE(host.hasMatch());
    EXPECT_EQ(host.captured(1), QString::fromLatin1(mb::kHostName));
    // The two entries, told apart by the parameter the program expects.
    for (const QString& entry :
         {QStringLiteral(R"({ id: "TallybookMailItem", title: "Save With Tallybook" })"),
          QStringLiteral(R"({ id: "TallybookSaveAthc", title: "Save Attachements" })")})
        EXPECT_TRUE(script.contains(entry)) << entry.toStdString();
}

TEST_F(MailButtonManifestTest, TheCommandRegistersTheSenderForTheMailExtensionOnly) {
    // Made absolute and free of symbolic links, so that it can be compared with the manifest's
    // path as plain text.
    const QString sender = QFileInfo(QStringLiteral(TALLYBOOK_SEND)).canonicalFilePath();
    ASSERT_EQ(RunRegisterBrowserHost({kRegisterBrowserHostOption, "--sender", sender},
                                     home().home(), QString()),
              0);
    const QString path = QDir(home().home())
                             .filePath(QString::fromLatin1(mb::kManifestFolder) + "/" +
                                       QString::fromLatin1(mb::kHostName) + ".json");
    const QJsonObject host = readJson_MailButtonManifestTest(path);
    EXPECT_EQ(host.value("name").toString(), QString::fromLatin1(mb::kHostName));
    EXPECT_EQ(host.value("type").toString(), "stdio");
    EXPECT_EQ(host.value("path").toString(), sender);
    EXPECT_TRUE(QFileInfo(host.value("path").toString()).isAbsolute());
    // Comparing the whole array also rules out a second allowed extension.
    EXPECT_EQ(host.value("allowed_extensions").toArray(),
              QJsonArray{QString::fromLatin1(mb::kExtensionId)});
}

} // namespace
