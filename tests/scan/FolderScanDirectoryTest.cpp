// The scan directory of a folder, on both database engines.
#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "app/scan/EZTwain.h"
#include "tests/support/ProgramDatabaseTest.h"

#include <QDir>

namespace {

// Checks how a folder id is turned into a scan directory: the folder's own SCAN_STORE if that
// directory exists, else the scan-to folder from the settings if that exists, else an empty value.
// SetUp inserts folder 12 with a real directory, 13 with one that was never created and 14 with a
// null. The tests then set the fallback and compare the answers for different kinds of id.
class FolderScanDirectoryTest : public ProgramDatabaseTest {
protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        if (!ready())
            return;
        folderStore = home().path(QStringLiteral("folder-scans"));
        fallback = home().path(QStringLiteral("scan-to"));
        QDir().mkpath(folderStore);
        QDir().mkpath(fallback);
        addFolder(12, Variant(folderStore));
        addFolder(13, Variant(home().path(QStringLiteral("gone"))));
        addFolder(14, Variant::null());
    }

    // The store is bound as a parameter, so a null Variant is stored as SQL NULL rather than as
    // text; id 12 gets the name "f12".
    void addFolder(int32_t id, const Variant& store) {
        exec(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FATHER_ID, FOLDER_NAME, "
                            "SCAN_STORE) VALUES (?, NULL, ?, ?)"),
             {Variant(id), Variant(QStringLiteral("f%1").arg(id)), store});
    }

    QString folderStore;
    QString fallback;
};

TEST_P(FolderScanDirectoryTest, FolderDirectoryElseScanToFolderElseEmpty) {
    RegSetScanToFolder(fallback);
    struct Case {
        const char* name;
        Variant id;
        QString expected;
    };
    // An id counts only if it is a whole number in full: 12.0 finds folder 12, but 12.5 must not
    // be rounded or cut to 12, nor may "12 OR 1=1" pass for its leading 12.
    const QList<Case> cases = {
        {"number", Variant(int32_t(12)), folderStore},
        {"number as text", Variant(QStringLiteral("12")), folderStore},
        {"whole double", Variant(12.0), folderStore},
        {"missing directory", Variant(int32_t(13)), fallback},
        {"no directory", Variant(int32_t(14)), fallback},
        {"no such folder", Variant(int32_t(99)), fallback},
        {"text that is no number", Variant(QStringLiteral("12 OR 1=1")), fallback},
        {"fraction", Variant(12.5), fallback},
        {"empty", Variant(), fallback},
        {"null", Variant::null(), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFolderScanDirectory(c.id).toString(), c.expected);
    }
    // Without the fallback directory nothing is left.
    QDir(fallback).removeRecursively();
    // The setting still names the removed directory here, so an existing setting alone is not
    // enough.
    EXPECT_TRUE(GetFolderScanDirectory(Variant(int32_t(13))).isEmpty());
    EXPECT_TRUE(GetFolderScanDirectory(Variant()).isEmpty());
    RegSetScanToFolder(QString());
    EXPECT_TRUE(GetFolderScanDirectory(Variant(int32_t(14))).isEmpty());
    EXPECT_TRUE(boxes().texts().isEmpty());
}

// Ids that name no folder never reach the database: without the table the
// answer is still the fallback, with no message and nothing raised.
TEST_P(FolderScanDirectoryTest, IdsThatNameNoFolderSkipTheDatabase) {
    RegSetScanToFolder(fallback);
    // With the table gone any lookup would fail, so a correct answer shows that the id was turned
    // down before a query.
    exec(QStringLiteral("DROP TABLE T_FOLDERS"));
    for (const Variant& id : {Variant(), Variant::null(), Variant(QStringLiteral("12 OR 1=1")),
                              Variant(QStringLiteral("abc"))}) {
        SCOPED_TRACE(id.toString().toStdString());
        EXPECT_EQ(GetFolderScanDirectory(id).toString(), fallback);
    }
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TALLYBOOK_DB_ENGINES(FolderScanDirectoryTest);

} // namespace
