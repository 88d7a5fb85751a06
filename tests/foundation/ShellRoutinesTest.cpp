/*
 * Checks the routines that split, test, number and remove files by path, and those that turn a
 * path on this computer into one reached through the network. Most tests build a table of cases
 * and run it through one loop, with the input or expected text in the failure message to show
 * which row failed. ShellPaths and SharePaths are two names for the same fixture, which splits the
 * tests into two groups. The fixture sets up the folder and the computer name THISPC anew before
 * every test. File tests create their files through file() and path(), and a test that leads to a
 * message box queues the answer before the call.
 */
#include "ShellFixture.h"

#include "app/foundation/NetworkPaths.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ShellRoutines.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/core/ScanBufferFolder.h"

#include <QDirIterator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Gives a Variant holding a string even for "", so that the tables can tell an empty text from
// Variant() and Variant::null().
Variant text(const char* s) {
    return Variant(QString::fromUtf8(s));
}

} // namespace

using ShellPaths = ShellFixture;

// The name is what follows the last slash, the base name drops the part from its last dot on, and
// the directory keeps its closing slash. Joining directory and name therefore gives the path back.
TEST_F(ShellPaths, NamePartsSplitAtSlash) {
    struct Case {
        Variant path;
        const char* name;
        const char* base;
        std::optional<const char*> ext; // nullopt: the Empty value
        const char* dir;
    };
    // The extension is cut at the last dot of the whole path, not of the name. "/my.dir/readme"
    // thus gives "dir/readme", while its base name, taken after the last slash, stays "readme".
    const Case cases[] = {
        {text("/a/b.txt"), "b.txt", "b", "txt", "/a/"},
        {text("/a/b.tar.gz"), "b.tar.gz", "b.tar", "gz", "/a/"},
        {text("/a/.profile"), ".profile", "", "profile", "/a/"},
        // A dot in a folder name counts for the extension.
        {text("/my.dir/readme"), "readme", "readme", "dir/readme", "/my.dir/"},
        {text("readme"), "readme", "readme", std::nullopt, ""},
        {text("b.doc"), "b.doc", "b", "doc", ""},
        {text("/a/b."), "b.", "b", "", "/a/"},
        {text("/a/"), "", "", std::nullopt, "/a/"},
        // A backslash is an ordinary character of a name here.
        {text("/a/x\\y.doc"), "x\\y.doc", "x\\y", "doc", "/a/"},
        {text(""), "", "", std::nullopt, ""},
        {Variant(), "", "", "", ""},
        {Variant::null(), "", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString label = c.path.toString();
        EXPECT_EQ(GetFileNameFromPath(c.path), QString::fromUtf8(c.name)) << label.toStdString();
        EXPECT_EQ(GetFileBaseName(c.path), QString::fromUtf8(c.base)) << label.toStdString();
        EXPECT_EQ(GetFileDirectory(c.path), QString::fromUtf8(c.dir)) << label.toStdString();
        // Both extension routines must agree on every row, so they share one set of checks.
        for (const Variant& ext : {ExtractFileExtension(c.path), GetFileExtension(c.path)}) {
            if (c.ext) {
                // The type is checked as well as the text: "/a/b." has an extension that is an
                // empty string, whereas "readme" has none and gives Empty.
                EXPECT_TRUE(ext.isString()) << label.toStdString();
                EXPECT_EQ(ext.toString(), QString::fromUtf8(*c.ext)) << label.toStdString();
            } else if (!c.path.toString().isEmpty()) {
                // The row with the empty string passes through neither branch, so this table fixes
                // nothing about its extension. Variant() and null take the first branch and must
                // give an empty string.
                EXPECT_TRUE(ext.isEmpty()) << label.toStdString();
            }
        }
    }
}

// The separator added is a forward slash, and one already there is not doubled. Empty and null
// must stay empty, because a slash added to them would name the root folder.
TEST_F(ShellPaths, AddBackslashAndReplaceExtension) {
    EXPECT_EQ(AddBackslash(text("/home")), QStringLiteral("/home/"));
    EXPECT_EQ(AddBackslash(text("/home/")), QStringLiteral("/home/"));
    EXPECT_EQ(AddBackslash(text("/")), QStringLiteral("/"));
    EXPECT_EQ(AddBackslash(text("")), QString());
    EXPECT_EQ(AddBackslash(Variant::null()), QString());

    // The new extension is passed without its dot. What follows the last dot is replaced, so
    // "b.tar.gz" keeps ".tar", and a name without a dot has the extension appended.
    EXPECT_EQ(ReplaceFileExtension(QStringLiteral("/a/b.doc"), QStringLiteral("pdf")),
              QStringLiteral("/a/b.pdf"));
    EXPECT_EQ(ReplaceFileExtension(QStringLiteral("/a/b.tar.gz"), QStringLiteral("zip")),
              QStringLiteral("/a/b.tar.zip"));
    EXPECT_EQ(ReplaceFileExtension(QStringLiteral("/a/b"), QStringLiteral("pdf")),
              QStringLiteral("/a/b.pdf"));
}

TEST_F(ShellPaths, WebAddressesAndUrlFiles) {
    struct Case {
        Variant value;
        bool web;
        bool urlFile;
    };
    const Case cases[] = {
        {text("https://example.org/a"), true, false},
        {text("HTTP://EXAMPLE.ORG"), true, false},
        {text("www.example.org"), true, false},
        {text("ftp://files.example.org/x"), true, false},
        {text("ftp.example.org"), false, false},
        {text("/http/a.doc"), false, false},
        {text("/home/u/link.url"), false, true},
        {text("/home/u/LINK.URL"), false, true},
        {text("/home/u.url/readme"), false, false},
        {text(""), false, false},
        {Variant::null(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebAddress(c.value), c.web) << c.value.toString().toStdString();
        EXPECT_EQ(IsUrlFile(c.value), c.urlFile) << c.value.toString().toStdString();
    }
}

TEST_F(ShellPaths, CharacterChecks) {
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // The four checks differ in strictness. IsValidPathText refuses ? | " < > * but allows slash,
    // colon and backslash. HasNoForbiddenFileChar also refuses the slash, so it suits a bare name.
    // IsValidFileName accepts a slash but not "x:y.doc". HasNoNulChar looks for the NUL alone. All
    // four refuse an empty text.
    struct Case {
        QString text;
        bool validPath;
        bool noForbidden;
        bool validName;
        bool noNul;
    };
    const Case cases[] = {
        {QStringLiteral("/a/b.doc"), true, false, true, true},
        {QStringLiteral("b.doc"), true, true, true, true},
        {QStringLiteral("/a?.doc"), false, false, false, true},
        {QStringLiteral("C:\\a.doc"), true, false, false, true},
        {QStringLiteral("/a/x:y.doc"), true, false, false, true},
        {QStringLiteral("/a|b"), false, false, false, true},
        {QStringLiteral("/a/\"q\""), false, false, false, true},
        {QStringLiteral("/a/<b>"), false, false, false, true},
        {QStringLiteral("/a/*"), false, false, false, true},
        {nul, false, false, false, false},
        {QString(), false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string label = c.text.toStdString();
        EXPECT_EQ(IsValidPathText(c.text), c.validPath) << label;
        EXPECT_EQ(HasNoForbiddenFileChar(Variant(c.text)), c.noForbidden) << label;
        EXPECT_EQ(IsValidFileName(Variant(c.text)), c.validName) << label;
        EXPECT_EQ(HasNoNulChar(Variant(c.text)), c.noNul) << label;
    }
}

TEST_F(ShellPaths, FileAndFolderTests) {
    const QString f = file(QStringLiteral("a.doc"));
    const QString dir = path(QStringLiteral("sub"));
    QDir().mkpath(dir);
    struct Case {
        QString path;
        bool file;
        bool folder;
    };
    // The last row is an existing file's path with a NUL added. A system call that stops at the
    // NUL would find the file, so the routine has to refuse the text before it gets that far.
    const Case cases[] = {
        {f, true, false},
        {dir, false, true},
        {dir + QLatin1Char('/'), false, true},
        {path(QStringLiteral("missing.doc")), false, false},
        {QString(), false, false},
        {f + QChar(0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path.toStdString();
    }
}

TEST_F(ShellPaths, FileInformationAndSizes) {
    const QString small = file(QStringLiteral("small.bin"), QByteArray(1234, 'x'));
    EXPECT_EQ(GetFileSizeLow(small), 1234);
    const BY_HANDLE_FILE_INFORMATION info = ReadFileInformation(small);
    // A newly written file has one hard link, so 1 here also shows that the record was really
    // filled in; the zero record has 0.
    EXPECT_EQ(info.nNumberOfLinks, 1u);
    EXPECT_NE(info.dwFileAttributes, 0u);
    // A difference of one second is allowed so that the test does not depend on how fractions of a
    // second are rounded in either time.
    EXPECT_LE(
        qAbs(FileTimeToDateTime(info.ftLastWriteTime).secsTo(QFileInfo(small).lastModified())), 1);

    // Sizes past 4 GiB are not cut to their low 32 bits.
    const QString big = file(QStringLiteral("big.bin"), QByteArray());
    QFile bigFile(big);
    // resize() extends the file without writing its content, so where the file system supports
    // sparse files the 5 GiB take up hardly any disk space.
    ASSERT_TRUE(bigFile.resize(5LL * 1024 * 1024 * 1024 + 7));
    // The size is 5368709127 bytes. Its low 32 bits alone would be 1073741831, that is 1 GiB + 7.
    EXPECT_EQ(GetFileSizeLow(big), 5LL * 1024 * 1024 * 1024 + 7);

    // A folder or a missing file gives the zero record.
    for (const QString& p : {path(QString()), path(QStringLiteral("missing"))}) {
        // path(QString()) is the test folder itself, with a closing slash. As the age is 0 for
        // both inputs, a missing file never counts as older than ten minutes.
        const BY_HANDLE_FILE_INFORMATION none = ReadFileInformation(p);
        EXPECT_EQ(none.ftCreationTime.dwHighDateTime, 0u) << p.toStdString();
        EXPECT_EQ(none.nNumberOfLinks, 0u) << p.toStdString();
        EXPECT_EQ(GetFileSizeLow(p), 0) << p.toStdString();
        EXPECT_EQ(GetFileAgeMinutes(p), 0) << p.toStdString();
        EXPECT_FALSE(IsFileOlderThanTenMinutes(p)) << p.toStdString();
    }
}

TEST_F(ShellPaths, FileTimeToDateText) {
    struct Case {
        QDateTime local;
        const char* expected;
    };
    // Seconds are dropped before the text is made, so 14:07:42 reads 14:07:00. If that leaves
    // midnight the time is omitted, as with 00:00:59. The day 30-12-1899 is day zero of the
    // Automation date type and reads as no date whatever its time, while the day after is an
    // ordinary date.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 42)), "05-03-2024 14:07:00"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0, 59)), "05-03-2024"},
        {QDateTime(QDate(1899, 12, 31), QTime(12, 0)), "31-12-1899 12:00:00"},
        {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), "(No Date)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTimeToDateText(DateTimeToFileTime(c.local)), QString::fromUtf8(c.expected))
            << c.expected;
    // A FILETIME of all zeros means that no time was recorded, and must not be printed as a date
    // in 1601.
    EXPECT_EQ(FileTimeToDateText(FILETIME{}), QStringLiteral("(No Date)"));
}

TEST_F(ShellPaths, TenMinuteWindowIsSymmetric) {
    const QString f = file(QStringLiteral("new.doc"));
    // The creation time is read back from the file and not taken from the clock, so the offsets
    // below start from exactly the value the routines use.
    const QDateTime created = FileTimeToDateTime(ReadFileInformation(f).ftCreationTime);
    ASSERT_TRUE(created.isValid());
    struct Case {
        int minutes;
        bool older;
    };
    // The limit is strict and applies in both directions: 10 minutes is still inside, 11 is
    // outside. A creation time in the future gives a negative age, and -11 counts as older too.
    const Case cases[] = {{0, false},   {10, false}, {11, true},
                          {-10, false}, {-11, true}, {600, true}};
    for (const Case& c : cases) {
        const QDateTime now = created.addSecs(60LL * c.minutes);
        EXPECT_EQ(GetFileAgeMinutes(f, now), c.minutes);
        EXPECT_EQ(IsFileOlderThanTenMinutes(f, now), c.older) << c.minutes;
    }
    // Minute boundaries count, not whole minutes.
    const QDateTime nextMinute = created.addSecs(60 - created.time().second());
    // For a file made at 14:07:42 the added time is 18 seconds, giving 14:08:00 and an age of 1,
    // although far less than a minute has passed.
    EXPECT_EQ(GetFileAgeMinutes(f, nextMinute), 1);
}

TEST_F(ShellPaths, MakeNumberedFileName) {
    struct Case {
        QStringList existing;
        const char* ext;
        const char* expected;
        const char* extAfter;
    };
    // Numbers start at 0, have eight digits, and the first free one is taken, so a gap is filled
    // before the row is extended. The extension is part of the comparison: 00000000.tif does not
    // block 00000000.jpg.
    const Case cases[] = {
        {{"00000000.jpg", "00000001.jpg"}, "jpg", "00000002.jpg", ".jpg"},
        {{"00000000.jpg", "00000002.jpg"}, "jpg", "00000001.jpg", ".jpg"},
        {{}, "", "00000000", ""},
        {{"00000000.tif"}, "jpg", "00000000.jpg", ".jpg"},
        {{"00000000"}, "", "00000001", ""},
    };
    int run = 0;
    for (const Case& c : cases) {
        // A folder of its own for every case keeps the files of earlier rows from using up
        // numbers.
        const QString dir = path(QStringLiteral("scan%1").arg(run++));
        QDir().mkpath(dir);
        for (const QString& name : c.existing)
            file(QFileInfo(dir).fileName() + QLatin1Char('/') + name);
        // The extension is passed by reference and comes back with its dot, "jpg" as ".jpg", so it
        // needs a fresh variable per case. An empty extension stays empty.
        QString ext = QString::fromUtf8(c.ext);
        EXPECT_EQ(MakeNumberedFileName(ext, Variant(dir)).toString(), QString::fromUtf8(c.expected))
            << c.expected;
        EXPECT_EQ(ext, QString::fromUtf8(c.extAfter));
    }
}

// 32767 is the largest signed 16-bit number. The counter must carry on beyond it instead of
// overflowing or giving up.
TEST_F(ShellPaths, MakeNumberedFileNameGoesPast32767) {
    const QString dir = path(QStringLiteral("full"));
    QDir().mkpath(dir);
    // This makes 32768 files, 00000000.jpg to 00032767.jpg, without a gap, so that the first free
    // number is 32768. Each file closes at the end of its pass, which keeps the number of open
    // files at one.
    for (int n = 0; n <= 32767; ++n) {
        QFile f(dir + QStringLiteral("/%1.jpg").arg(n, 8, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString ext = QStringLiteral("jpg");
    EXPECT_EQ(MakeNumberedFileName(ext, Variant(dir)).toString(), QStringLiteral("00032768.jpg"));
}

TEST_F(ShellPaths, GetFreeNumberedFileName) {
    struct Case {
        QStringList existing;
        const char* expected;
    };
    // Here numbering starts at 1 without leading zeros and also fills gaps. A file counts only if
    // prefix, number and extension all match, so neither Other1.msg nor Mail1.txt takes Mail1.msg.
    const Case cases[] = {
        {{"Mail1.msg", "Mail2.msg"}, "Mail3.msg"},
        {{"Mail2.msg"}, "Mail1.msg"},
        {{"Other1.msg", "Mail1.txt"}, "Mail1.msg"},
    };
    int run = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("mail%1").arg(run++);
        QDir().mkpath(path(name));
        for (const QString& f : c.existing)
            file(name + QLatin1Char('/') + f);
        // The folder is passed by reference and comes back with a closing slash, hence the
        // separate variable that is checked after the call.
        QString folder = path(name);
        EXPECT_EQ(GetFreeNumberedFileName(folder, QStringLiteral("Mail"), QStringLiteral("msg")),
                  path(name) + QLatin1Char('/') + QString::fromUtf8(c.expected));
        EXPECT_EQ(folder, path(name) + QLatin1Char('/'));
    }
    QString missing = path(QStringLiteral("nowhere"));
    // With no such folder the result is empty, and the folder is not reported by an error. The
    // slash is still added to the caller's variable.
    EXPECT_EQ(GetFreeNumberedFileName(missing, QStringLiteral("Mail"), QStringLiteral("msg")),
              QString());
    EXPECT_EQ(missing, path(QStringLiteral("nowhere/")));
}

TEST_F(ShellPaths, CreateScanBufferFolder) {
    const QString expected = path(QStringLiteral("scanbuffer"));
    // path(QString()) ends in a slash and chopped(1) removes it. The parent is accepted in both
    // forms, and the result has no closing slash in either case.
    EXPECT_EQ(CreateScanBufferFolder(path(QString()).chopped(1)), expected);
    EXPECT_TRUE(DirectoryExists(expected));
    file(QStringLiteral("scanbuffer/keep.bmp"));
    // A second call must take the existing folder as it is; the file put there beforehand shows
    // that nothing is emptied or recreated.
    EXPECT_EQ(CreateScanBufferFolder(path(QString())), expected);
    EXPECT_TRUE(FileExists(path(QStringLiteral("scanbuffer/keep.bmp"))));

    // A missing parent, or a file where the folder belongs, is the caller's error.
    file(QStringLiteral("blocked/scanbuffer"));
    for (const QString& parent :
         {path(QStringLiteral("no/such")), path(QStringLiteral("blocked"))}) {
        try {
            // The next line is reached only when nothing was thrown. Both causes must give the
            // same error number, so a caller can handle them together.
            CreateScanBufferFolder(parent);
            ADD_FAILURE() << "no error for " << parent.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.Number(), 75);
        }
    }
}

TEST_F(ShellPaths, DeleteToRecycleBinAsksFirst) {
    const QString a = file(QStringLiteral("trash/a.doc"));
    const QString b = file(QStringLiteral("trash/b.doc"));

    // The answer is queued before the call because the routine asks while it runs. After a No,
    // both files must still be there and the result is false.
    boxes().answer(vbNo);
    EXPECT_FALSE(DeleteToRecycleBin({a, b}));
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(FileExists(b));
    // The question gives a count for several files and the quoted name, without its folder, for a
    // single one.
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("these 2 items")));

    boxes().answer(vbYes);
    EXPECT_TRUE(DeleteToRecycleBin({a}));
    EXPECT_FALSE(FileExists(a));
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("'a.doc'")));
    EXPECT_TRUE(FileExists(b));

    // A file that cannot be moved is reported; the others still go.
    boxes().clear();
    boxes().answer(vbYes);
    // The missing file comes first on purpose: its failure must not keep b from being moved. The
    // result is true only if everything went, so it is false here.
    EXPECT_FALSE(DeleteToRecycleBin({path(QStringLiteral("trash/gone.doc")), b}));
    EXPECT_FALSE(FileExists(b));
    // Two boxes are expected, the question and then the report naming the file that failed. The
    // count is right because the earlier texts were cleared.
    EXPECT_EQ(boxes().texts().size(), 2);
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("gone.doc")));

    boxes().clear();
    // With nothing to delete the routine returns false without asking.
    EXPECT_FALSE(DeleteToRecycleBin({}));
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(ShellPaths, InternetCacheIsTheXdgCache) {
    const QString cache = AppPaths::cacheHome();
    EXPECT_EQ(GetInternetCachePath(), cache);
    struct Case {
        QString path;
        bool inside;
    };
    // The comparison ignores case and must end at a folder boundary. The cache path with "2" added
    // begins with the same characters but is a different folder.
    const Case cases[] = {
        {cache + QStringLiteral("/web/page.html"), true},
        {cache.toUpper() + QStringLiteral("/WEB/PAGE.HTML"), true},
        {cache + QStringLiteral("2/page.html"), false},
        {QStringLiteral("/home/u/a.doc"), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInInternetCache(c.path), c.inside) << c.path.toStdString();
}

TEST_F(ShellPaths, SpecialFolders) {
    EXPECT_EQ(GetShellSpecialFolderPath(CSIDL_STARTUP),
              AppPaths::configHome() + QStringLiteral("/autostart"));
    EXPECT_EQ(GetMyDocumentsPath(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(GetShellSpecialFolderPath(CSIDL_MYMUSIC),
              QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
    // An id that the routine does not map gives an empty path, not an error, so callers have to
    // test for it.
    EXPECT_EQ(GetShellSpecialFolderPath(0x3f), QString());
    EXPECT_FALSE(GetSystemFolderPath().isEmpty());
    EXPECT_TRUE(GetSystemFolderFromFonts().endsWith(QStringLiteral("/System")));
}

// ---- Other computers' paths ----------------------------------------------------

using SharePaths = ShellFixture;

TEST_F(SharePaths, ToNetworkPath) {
    const QString local = QStringLiteral("/home/u/x.doc");
    struct Case {
        QString path;
        QString computer;
        QString expected;
    };
    // "0", an empty name and this computer's own name in any case all mean here, and leave the
    // path unchanged. For PC2 the result is the share root, the name and the full local path
    // joined. The name must be a single plain part: "../etc" would otherwise give
    // /net/../etc/home/u/x.doc, which lies outside the share root.
    const Case cases[] = {
        {local, QStringLiteral("0"), local},
        {local, QString(), local},
        {local, QStringLiteral("THISPC"), local},
        {local, QStringLiteral("thisPc"), local},
        {local, QStringLiteral("PC2"), QStringLiteral("/net/PC2/home/u/x.doc")},
        // Already another computer's path.
        {QStringLiteral("/net/PC3/home/a.doc"), QStringLiteral("PC2"),
         QStringLiteral("/net/PC3/home/a.doc")},
        {QStringLiteral("x.doc"), QStringLiteral("PC2"), QStringLiteral("x.doc")},
        {QStringLiteral("https://example.org/x"), QStringLiteral("PC2"),
         QStringLiteral("https://example.org/x")},
        // A stored name that is no computer name leaves the path alone.
        {local, QStringLiteral("../etc"), local},
        {local, QStringLiteral(".."), local},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToNetworkPath(c.path, c.computer), c.expected)
            << c.path.toStdString() << " @ " << c.computer.toStdString();
}

TEST_F(SharePaths, LocalPathsAndComputers) {
    struct Case {
        QString path;
        bool local;
    };
    // Local means absolute and not under the share root; the file need not exist. The root is
    // matched as a whole folder name, so /net itself is remote but /network is not.
    const Case cases[] = {
        {path(QStringLiteral("a.doc")), true},
        {QStringLiteral("/no/such/folder/a.doc"), true},
        {QStringLiteral("/"), true},
        {QStringLiteral("/net/pc/share/a.doc"), false},
        {QStringLiteral("/net"), false},
        {QStringLiteral("/network/a.doc"), true},
        {QStringLiteral("relative/a.doc"), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLocalDrivePath(c.path), c.local) << c.path.toStdString();

    EXPECT_TRUE(IsThisComputer(QStringLiteral("thispc")));
    EXPECT_FALSE(IsThisComputer(QStringLiteral("PC2")));
    EXPECT_EQ(MakeDriveSharePath(QStringLiteral("/srv/docs/a.doc"), QStringLiteral("PC7")),
              QStringLiteral("/net/PC7/srv/docs/a.doc"));
    // A path already under the share root keeps its computer, so converting twice does no harm.
    EXPECT_EQ(MakeDriveSharePath(QStringLiteral("/net/PC1/a.doc"), QStringLiteral("PC7")),
              QStringLiteral("/net/PC1/a.doc"));

    QString text;
    EXPECT_EQ(GetDriveTypeText(QStringLiteral("/net/PC1/a.doc"), text), DRIVE_REMOTE);
    EXPECT_EQ(text, QStringLiteral("Remote Drive"));
    const int here = GetDriveTypeText(path(QStringLiteral("a.doc")), text);
    // Which local type is returned depends on where the test folder is mounted, so the test asks
    // just that it is not remote and has some text.
    EXPECT_NE(here, DRIVE_REMOTE);
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(SharePaths, DriveTypeComesFromTheDeepestMountInTheTable) {
    // Mounts are matched by path text, so links in the test folder's path are resolved first; the
    // table entries and the paths asked about then share one spelling.
    const QString base = QFileInfo(path(QString())).canonicalFilePath();
    for (const char* sub : {"nfs/deep", "ram", "media"})
        QDir().mkpath(base + QLatin1Char('/') + QString::fromLatin1(sub));
    // The mount table is passed in, so the results do not depend on the mounts of the machine
    // running the test.
    const NetworkPaths paths(QStringLiteral("/net"),
                             {{QStringLiteral("/"), QStringLiteral("ext4"), {}},
                              {base + QStringLiteral("/nfs"), QStringLiteral("nfs4"), {}},
                              {base + QStringLiteral("/nfs/deep"), QStringLiteral("ext4"), {}},
                              // Mounted over: the later entry is the one in sight.
                              {base + QStringLiteral("/ram"), QStringLiteral("nfs"), {}},
                              {base + QStringLiteral("/ram"), QStringLiteral("tmpfs"), {}},
                              {base + QStringLiteral("/media"), QStringLiteral("iso9660"), {}}});
    struct Case {
        QString path;
        int drive;
    };
    // The longest mount that contains the path decides. nfs/deep/no/such/a.doc falls under
    // nfs/deep, which is ext4 and so fixed, although nfs above it is remote; the missing folders
    // do not matter. nfsx is not inside nfs and falls back to "/". The /net path is remote by its
    // name alone, as the table has no entry for it.
    const Case cases[] = {
        {base + QStringLiteral("/a.doc"), DRIVE_FIXED},
        {base + QStringLiteral("/nfs/a.doc"), DRIVE_REMOTE},
        {base + QStringLiteral("/nfs/deep/no/such/a.doc"), DRIVE_FIXED},
        {base + QStringLiteral("/nfsx/a.doc"), DRIVE_FIXED},
        {base + QStringLiteral("/ram/a.doc"), DRIVE_RAMDISK},
        {base + QStringLiteral("/media/a.doc"), DRIVE_CDROM},
        {QStringLiteral("/net/PC1/a.doc"), DRIVE_REMOTE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths.DriveType(c.path), c.drive) << c.path.toStdString();
    // A file on a network mount is not on this computer's own disk, so its path is kept; the file
    // next to it on the ext4 root gets the PC2 prefix.
    EXPECT_EQ(paths.ToNetworkPath(base + QStringLiteral("/nfs/a.doc"), QStringLiteral("PC2")),
              base + QStringLiteral("/nfs/a.doc"));
    EXPECT_EQ(paths.ToNetworkPath(base + QStringLiteral("/a.doc"), QStringLiteral("PC2")),
              QStringLiteral("/net/PC2") + base + QStringLiteral("/a.doc"));
    // Without any mount entry there is nothing to judge by, and the type is unknown, not fixed.
    EXPECT_EQ(NetworkPaths(QStringLiteral("/net"), {}).DriveType(base), DRIVE_UNKNOWN);
}

TEST_F(SharePaths, ShareRootIsASetting) {
    EXPECT_EQ(ShareRoot(), QStringLiteral("/net"));
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), QStringLiteral("/mnt/hosts/")));
    // The new root applies from the next call on. Its closing slash is not doubled in the result.
    EXPECT_EQ(ToNetworkPath(QStringLiteral("/home/u/x.doc"), QStringLiteral("PC2")),
              QStringLiteral("/mnt/hosts/PC2/home/u/x.doc"));
    EXPECT_FALSE(IsLocalDrivePath(QStringLiteral("/mnt/hosts/PC3/a.doc")));
    // The setting replaces the default root and does not add to it, so /net is now an ordinary
    // local folder.
    EXPECT_TRUE(IsLocalDrivePath(QStringLiteral("/net/PC3/a.doc")));
    EXPECT_EQ(PathKind(QStringLiteral("/mnt/hosts/PC3/a.doc")), Variant(int16_t(2)));
    // A blank setting falls back to the default.
    ASSERT_TRUE(RegSetSetting(QStringLiteral("ShareRoot"), QString()));
    EXPECT_EQ(ShareRoot(), QStringLiteral("/net"));
}
