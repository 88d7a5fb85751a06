/*
 * Checks how folder numbers are turned into paths and shell locations, against a temporary home
 * whose XDG folders have names unlike the usual ones. The fixture writes the user-dirs file, makes
 * the folders and points the share root into that home; the tests then compare
 * SpecialFolderPathOf, NormalizeSpecialFolder and SpecialFolderLocation for the same numbers.
 * Whether a folder exists matters as much as its name, so two tests delete or create one midway.
 * The last test uses the plain home without a user-dirs file.
 */
#include "ShellHome.h"

#include "KnownFolders.h"
#include "ShellPath.h"

#include <QDir>
#include <QLibraryInfo>

using namespace shellpath;

namespace {

// The folder names are deliberately unusual: a lookup that ignored the user-dirs file and guessed
// "Desktop" or "Documents" would fail.
class SpecialFoldersTest : public ShellHomeTest {
protected:
    void SetUp() override {
        ShellHomeTest::SetUp();
        writeUserDirs({{"XDG_DESKTOP_DIR", QStringLiteral("Bureau")},
                       {"XDG_DOCUMENTS_DIR", QStringLiteral("Papers")},
                       {"XDG_PICTURES_DIR", QStringLiteral("Photos")},
                       {"XDG_MUSIC_DIR", QStringLiteral("Tunes")},
                       {"XDG_VIDEOS_DIR", QStringLiteral("Films")},
                       {"XDG_TEMPLATES_DIR", QStringLiteral("Vorlagen")},
                       {"XDG_PUBLICSHARE_DIR", QStringLiteral("Shared")}});
        for (const char* sub : {"data/applications", "data/fonts", "config/autostart", "net"})
            QDir().mkpath(home().path(QString::fromLatin1(sub)));
        // The share root outlives a single test, so TearDown clears it again; otherwise later
        // tests would be left with a path into a home that is no longer theirs.
        SetShareRoot(home().path(QStringLiteral("net")));
    }
    // The derived part is undone before the base class, the reverse of SetUp.
    void TearDown() override {
        SetShareRoot(QString());
        ShellHomeTest::TearDown();
    }
};

} // namespace

// Each folder number and the folder it stands for in this home; "" where the
// desktop keeps no such folder.
TEST_F(SpecialFoldersTest, EachNumberFindsItsXdgFolder) {
    struct Case {
        int id;
        const char* base; // "user", "data", "config", "cache", "root" or "" for none
        const char* relative;
    };
    // An empty base means that no path is expected, while an empty relative part means the base
    // folder itself: QProfile is the user's home. The numbers -1 and 12 stand for input without a
    // folder of its own, which must give an empty path and no error.
    const Case cases[] = {
        {QDesktop, "user", "Bureau"},
        {QDesktopDir, "user", "Bureau"},
        {QMyDocuments, "user", "Papers"},
        {QMyPictures, "user", "Photos"},
        {QMyMusic, "user", "Tunes"},
        {QMyVideo, "user", "Films"},
        {QTemplates, "user", "Vorlagen"},
        {QCommonDocuments, "user", "Shared"},
        {QProfile, "user", ""},
        {QPrograms, "data", "applications"},
        {QStartMenu, "data", "applications"},
        {QFonts, "data", "fonts"},
        {QLocalAppData, "data", ""},
        {QStartUp, "config", "autostart"},
        {QAppData, "config", ""},
        {QInternetCache, "cache", ""},
        {QNetHood, "root", "net"},
        {QInternet, "", ""},
        {QControlPanel, "", ""},
        {QPrinters, "", ""},
        {QRecycleBin, "", ""},
        {QDrives, "", ""},
        {QNetwork, "", ""},
        {QFavorites, "", ""},
        {QRecent, "", ""},
        {QSendTo, "", ""},
        {QCommonDesktopDir, "", ""},
        {QPrintHood, "", ""},
        {QCookies, "", ""},
        {QHistory, "", ""},
        {QWindows, "", ""},
        {QAdminTools, "", ""},
        {QUserDefinedPath, "", ""},
        {-1, "", ""},
        {12, "", ""},
    };
    // This folder belongs to the Qt installation and not to the test home, so it does not fit the
    // table's base and relative columns.
    EXPECT_EQ(SpecialFolderPathOf(QSystem),
              QDir::cleanPath(QLibraryInfo::path(QLibraryInfo::LibrariesPath)));
    for (const Case& c : cases) {
        const QString base = QString::fromLatin1(c.base);
        QString expected;
        if (base == QLatin1String("user"))
            expected = userHome();
        else if (base == QLatin1String("root"))
            expected = home().root();
        else if (!base.isEmpty())
            expected = home().path(base);
        // The slash is added only when a relative part follows. For QFonts the result is the data
        // folder plus "/fonts"; for QLocalAppData it stays the data folder.
        if (!expected.isEmpty() && *c.relative)
            expected += QLatin1Char('/') + QString::fromLatin1(c.relative);
        EXPECT_EQ(SpecialFolderPathOf(c.id),
                  expected.isEmpty() ? QString() : QDir::cleanPath(expected))
            << "folder " << c.id;
    }
}

TEST_F(SpecialFoldersTest, NormalizeKeepsVirtualRootsAndFoldersWithAPath) {
    struct Case {
        int id;
        int expected;
    };
    // Virtual roots such as QDrives are kept although they have no path. Other numbers are kept if
    // they have one, as QMyDocuments does here, and become QDesktop if not, as with QFavorites or
    // -5.
    const Case cases[] = {
        {QDesktop, QDesktop},
        {QInternet, QInternet},
        {QControlPanel, QControlPanel},
        {QPrinters, QPrinters},
        {QRecycleBin, QRecycleBin},
        {QDrives, QDrives},
        {QNetwork, QNetwork},
        {QMyDocuments, QMyDocuments},
        {QFavorites, QDesktop},
        {QUserDefinedPath, QDesktop},
        {-5, QDesktop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeSpecialFolder(c.id), c.expected) << "folder " << c.id;

    // A folder that is named but missing has no path, so it roots at the desktop.
    ASSERT_TRUE(QDir(at(QStringLiteral("Papers"))).removeRecursively());
    // The same number gave a folder before the removal, so existence has to be looked up at each
    // call; a remembered result would break here.
    EXPECT_EQ(SpecialFolderPathOf(QMyDocuments), QString());
    EXPECT_EQ(NormalizeSpecialFolder(QMyDocuments), QDesktop);
    EXPECT_TRUE(SpecialFolderLocation(QMyDocuments).isNull());
}

TEST_F(SpecialFoldersTest, LocationsAreVirtualRootsOrFolders) {
    EXPECT_EQ(SpecialFolderLocation(QDesktop), ItemIdList(ShellRoot::Desktop));
    EXPECT_EQ(SpecialFolderLocation(QDrives), ItemIdList(ShellRoot::Computer));
    EXPECT_EQ(SpecialFolderLocation(QNetwork), ItemIdList(ShellRoot::Network));
    EXPECT_EQ(SpecialFolderLocation(QRecycleBin), ItemIdList(ShellRoot::RecycleBin));
    // An ordinary folder is expressed as a path beneath the Computer root, whereas a virtual root
    // stands alone.
    EXPECT_EQ(SpecialFolderLocation(QMyPictures),
              ItemIdList(ShellRoot::Computer, at(QStringLiteral("Photos"))));
    EXPECT_TRUE(SpecialFolderLocation(QCookies).isNull());
    // The desktop's own path is its folder.
    EXPECT_EQ(ShellPathFromPidl(ItemIdList(ShellRoot::Desktop)), at(QStringLiteral("Bureau")));
    // Computer has no folder behind it, unlike the desktop, so its path is empty.
    EXPECT_EQ(ShellPathFromPidl(ItemIdList(ShellRoot::Computer)), QString());
}

// Without a user-dirs file the documents folder is the home's "Documents".
TEST_F(ShellHomeTest, DocumentsFallBackToTheHomeFolder) {
    // The fallback counts only once the folder exists: the first call finds nothing, the second
    // finds the new folder. Templates has no such folder here and stays empty.
    EXPECT_EQ(SpecialFolderPathOf(QMyDocuments), QString());
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Documents"))));
    EXPECT_EQ(SpecialFolderPathOf(QMyDocuments), at(QStringLiteral("Documents")));
    EXPECT_EQ(SpecialFolderPathOf(QTemplates), QString());
}
