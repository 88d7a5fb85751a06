/*
 * Tests the settings file through GetIniValue, WriteIniValue and clsIniFile, and reads the file's
 * bytes and mode directly to see what was really stored. Reading can write: a key that is missing
 * or empty is stored with its default, so the first read already creates the file. When the file
 * can't be written, the program goes on with the stored values or the defaults.
 */
#include "FileProbe.h"
#include "TallybookTest.h"

#include "app/foundation/clsIniFile.h"
#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>

namespace {

class IniFileTest : public TallybookTest {};

} // namespace

TEST_F(IniFileTest, FreshInstallCreatesEachKeyWithItsDefault) {
    EXPECT_EQ(gIniFile().IniFile(), AppPaths::home() + QStringLiteral("/tallybook.ini"));
    // Has to come before the first GetIniValue, which creates the file. Asking for the path alone
    // doesn't.
    EXPECT_FALSE(QFile::exists(DefaultIniPath()));
    struct Case {
        IniKey key;
        const char* expected;
    };
    // The order of the cases decides the order in the file compared below. Each new key is added
    // to its section, so the two DocumentScan keys share one heading.
    const Case cases[] = {
        {kIniVerifyDatabase, "0"},
        {kIniWaitTempFile, "100"},
        {kIniScanBufferFileIdentity, "1"},
        {kIniFirstTab, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIniValue(c.key), QString::fromLatin1(c.expected)) << c.key.key;
    EXPECT_EQ(fileprobe::bytes(DefaultIniPath()), QByteArray("[ProgramInit]\n"
                                                             "VerifyDatabaseRev6.26=0\n"
                                                             "[DocumentScan]\n"
                                                             "WaitTempFile=100\n"
                                                             "ScanBufferFileIdentity=1\n"
                                                             "[DocumentCard]\n"
                                                             "FirstTab=1\n"));
    // Stored values win over the defaults from now on.
    WriteIniValue(kIniVerifyDatabase, QStringLiteral("1"));
    WriteIniValue(kIniScanBufferFileIdentity, QStringLiteral("2"));
    EXPECT_EQ(GetIniValue(kIniVerifyDatabase), QStringLiteral("1"));
    EXPECT_EQ(GetIniValue(kIniScanBufferFileIdentity), QStringLiteral("2"));
}

TEST_F(IniFileTest, EmptyValueIsRewrittenWithTheDefault) {
    {
        // The block closes the file at its end, so the text is on disk before GetIniValue looks at
        // it.
        QFile f(DefaultIniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Section and key are in lower case to show that names match whatever their case. The
        // heading stays as it is, while the key's line is rewritten in the program's own spelling
        // and the other section is left alone.
        f.write("[documentcard]\nfirsttab=\n[Other]\nx=1\n");
    }
    EXPECT_EQ(GetIniValue(kIniFirstTab), QStringLiteral("1"));
    EXPECT_EQ(fileprobe::bytes(DefaultIniPath()),
              QByteArray("[documentcard]\nFirstTab=1\n[Other]\nx=1\n"));
}

TEST_F(IniFileTest, PrivateObjectsOnTheSamePathShareTheFile) {
    // A separate object writes and the common functions read: the new value must be seen at once,
    // with no older copy in between.
    const clsIniFile card(DefaultIniPath());
    card.WriteIniString(QStringLiteral("DocumentCard"), QStringLiteral("FirstTab"),
                        QStringLiteral("3"));
    EXPECT_EQ(GetIniValue(kIniFirstTab), QStringLiteral("3"));
    clsIniFile other;
    other.IniFile(home().path(QStringLiteral("home/other.ini")));
    EXPECT_EQ(other.GetIniString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Merely asking for the missing key has created this file too.
    EXPECT_TRUE(QFile::exists(other.IniFile()));
}

TEST_F(IniFileTest, UnwritableFileKeepsGivingTheDefault) {
    // A folder where the file should be: nothing can be written or read.
    clsIniFile blocked(home().path(QStringLiteral("home/blocked.ini")));
    ASSERT_TRUE(QDir().mkpath(blocked.IniFile()));
    // Asked twice, because the failed write of the first round must not change the answer of the
    // second.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(blocked.GetIniString(QStringLiteral("ProgramInit"),
                                       QStringLiteral("VerifyDatabaseRev6.26"),
                                       QStringLiteral("0")),
                  QStringLiteral("0"));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(IniFileTest, AReadOnlyFileIsReadNeverReplacedAndReportedOnce) {
    const QByteArray text("[ProgramInit]\nVerifyDatabaseRev6.26=1\n");
    {
        QFile f(DefaultIniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_TRUE(QFile::setPermissions(DefaultIniPath(), QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_EQ(GetIniValue(kIniVerifyDatabase), QStringLiteral("1"));
    // A key it lacks and a change: neither is written, the user hears once.
    EXPECT_EQ(GetIniValue(kIniFirstTab), QStringLiteral("1"));
    WriteIniValue(kIniVerifyDatabase, QStringLiteral("2"));
    EXPECT_EQ(fileprobe::bytes(DefaultIniPath()), text);
    // The owner and group read rights set above, in octal. A file swapped for a new one could have
    // the same text but would hardly keep this mode.
    EXPECT_EQ(fileprobe::mode(DefaultIniPath()), 0440);
    // Two writes failed, the default for FirstTab and the change to "2", but only one box was
    // shown.
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_EQ(boxes().lastText(), "The settings cannot be saved in " + DefaultIniPath() +
                                      ": the file is read-only. The program goes on with the "
                                      "settings it has; changes are lost when it ends.");
}

TEST_F(IniFileTest, TheFileIsTheOwnersAlone) {
    WriteIniValue(kIniVerifyDatabase, QStringLiteral("1"));
    // Octal for read and write by the owner and no rights for group or others, on a file that the
    // first write created.
    EXPECT_EQ(fileprobe::mode(DefaultIniPath()), 0600);
}
