// The scan services over the scripted library, on a temporary home with
// the real settings store and ini file.
#include "ScriptedTwainTest.h"

#include "app/foundation/RegistrySettings.h"
#include "app/foundation/clsIniFile.h"
#include "app/scan/EZTwain.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/twain/Page.h"
#include "tests/support/ScriptedTwain.h"
#include "tests/support/TallybookTest.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// Compared as a whole with the box text, so the wording and the \r\n line breaks must match the
// program's exactly.
const QString kIncompatible =
    QStringLiteral("the scanned image is incompatible with graphic format\r\n"
                   "for instance black-white (2 color) image is incompatible\r\n"
                   "with jpg output format");

// Reaches the buffer file counter through the same ini file the services use, so a test can seed
// it before a call and see afterwards what the call stored.
class ScanServicesTest : public ScriptedTwainTest {
protected:
    // The "?" default makes a missing key visible: it can't be mistaken for a stored number.
    QString counter() const {
        return clsIniFile(DefaultIniPath())
            .GetIniString(QStringLiteral("DocumentScan"), QStringLiteral("ScanBufferFileIdentity"),
                          QStringLiteral("?"));
    }
    void setCounter(const QString& value) const {
        clsIniFile(DefaultIniPath())
            .WriteIniString(QStringLiteral("DocumentScan"),
                            QStringLiteral("ScanBufferFileIdentity"), value);
    }
    QString bufferFolder() const { return AppPaths::home() + QStringLiteral("/scanbuffer"); }
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = home().path(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // The page has the default PageSpec, which is where the 120 x 160 expected of the converted
    // JPEG comes from.
    QString writeBmp(const QString& name) {
        const QString path = home().path(name);
        ScriptedTwain::makePage({})->image().save(path, "BMP");
        return path;
    }
};

TEST_F(ScanServicesTest, FormatLoadsFromTheSettingAndReachesTheLibrary) {
    struct Case {
        const char* stored; // null: no value
        int32_t code;
        const char* storedAfter;
    };
    // A known name is matched whatever its case and stays stored as written, so "Tif" gives code 0
    // and remains "Tif". An unknown, empty or missing name gives code 2, and the setting is
    // rewritten as "BMP".
    const Case cases[] = {
        {nullptr, 2, "BMP"}, {"jpg", 4, "jpg"}, {"Tif", 0, "Tif"},
        {"PDF", 99, "PDF"},  {"xyz", 2, "BMP"}, {"", 2, "BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // No case expects -1, so a load that leaves the global alone can't pass on the code of the
        // case before.
        gScanFormat = -1;
        twain->calls.clear();
        if (c.stored)
            RegSetScanImgFormat(QString::fromLatin1(c.stored));
        else
            registry::deleteValue(HKEY_LOCAL_MACHINE, kRegAppKey, QStringLiteral("ScanImgFormat"));
        LoadScanImageFormat();
        EXPECT_EQ(gScanFormat, c.code);
        EXPECT_EQ(twain->GetSaveFormat(), c.code);
        EXPECT_EQ(RegGetScanImgFormat(), QString::fromLatin1(c.storedAfter));
    }
}

TEST_F(ScanServicesTest, StoredFormatNamesAndExtensions) {
    EXPECT_EQ(GetScanFileExtension(), QStringLiteral("tif")) << "before any format is loaded";
    struct Case {
        const char* name;
        int32_t code;
        const char* stored;
        const char* extension;
    };
    // Saving normalises the name where loading does not: "Pdf" is stored as "PDF". Unknown and
    // empty names again fall back to BMP, code 2.
    const Case cases[] = {
        {"jpg", 4, "JPG", "jpg"}, {"Pdf", 99, "PDF", "pdf"}, {"TIF", 0, "TIF", "tif"},
        {"bmp", 2, "BMP", "bmp"}, {"gif", 2, "BMP", "bmp"},  {"", 2, "BMP", "bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScanImageFormat(QString::fromLatin1(c.name));
        EXPECT_EQ(gScanFormat, c.code);
        EXPECT_EQ(twain->GetSaveFormat(), c.code);
        EXPECT_EQ(RegGetScanImgFormat(), QString::fromLatin1(c.stored));
        EXPECT_EQ(GetScanFileExtension(), QString::fromLatin1(c.extension));
    }
}

TEST_F(ScanServicesTest, BufferFileNamesFollowTheCounter) {
    struct Case {
        const char* stored; // null: no key
        const char* file;
        const char* storedAfter;
    };
    // The file takes the counter's value and the ini file gets that value plus one: "41" gives
    // temp41.bmp and stores "42". A missing or empty counter starts at 1, while text that is no
    // number counts as 0 and gives temp0.bmp.
    const Case cases[] = {
        {nullptr, "temp1.bmp", "2"}, {"abc", "temp0.bmp", "1"},  {"5", "temp5.bmp", "6"},
        {"", "temp1.bmp", "2"},      {"41", "temp41.bmp", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Dropping the whole ini file takes the last case's counter with it; the null case depends
        // on the key being absent.
        QFile::remove(DefaultIniPath());
        if (c.stored)
            setCounter(QString::fromLatin1(c.stored));
        EXPECT_EQ(GetNextScanBufferFileName(QStringLiteral("bmp")),
                  bufferFolder() + QLatin1Char('/') + QString::fromLatin1(c.file));
        EXPECT_EQ(counter(), QString::fromLatin1(c.storedAfter));
    }
    EXPECT_TRUE(QDir(bufferFolder()).exists()) << "the missing folder is made";
}

TEST_F(ScanServicesTest, BufferFolderThatCannotBeMadeRaises) {
    // A file where the folder should be: the folder cannot be made.
    QFile f(bufferFolder());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(GetNextScanBufferFileName(QStringLiteral("tif")), AppError);
}

TEST_F(ScanServicesTest, TargetChecks) {
    const QString dir = home().path(QStringLiteral("target"));
    QDir().mkpath(dir);
    writeFile(QStringLiteral("target/taken.tif"), "x");
    const QString badDir = QStringLiteral("Invalid Directory For Scanned File");
    const QString badName = QStringLiteral("Invalid File Name For Scanned File");
    const QString overwrite = QStringLiteral("File already exist, overwrite ?");
    struct Case {
        QString directory;
        QString name;
        int answer; // to the overwrite question; 0: none asked
        bool result;
        QStringList boxes;
    };
    // A missing and an empty directory both end in the directory message. An empty name, or one
    // holding a slash, backslash, bar, colon or star, ends in the name message. Only a valid name
    // that is already taken leads to the question, and there the answer decides the result.
    const QList<Case> cases = {
        {dir, QStringLiteral("00000001.tif"), 0, true, {}},
        {home().path(QStringLiteral("missing")), QStringLiteral("a.tif"), 0, false, {badDir}},
        {QString(), QStringLiteral("a.tif"), 0, false, {badDir}},
        {dir, QStringLiteral("taken.tif"), vbCancel, false, {overwrite}},
        {dir, QStringLiteral("taken.tif"), vbOK, true, {overwrite}},
        {dir, QString(), 0, false, {badName}},
        {dir, QStringLiteral("sub/a.tif"), 0, false, {badName}},
        {dir, QStringLiteral("a\\b.tif"), 0, false, {badName}},
        {dir, QStringLiteral("a|b.tif"), 0, false, {badName}},
        {dir, QStringLiteral("a:b.tif"), 0, false, {badName}},
        {dir, QStringLiteral("a*b.tif"), 0, false, {badName}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.directory + QStringLiteral(" | ") + c.name).toStdString());
        boxes().clear();
        // An answer is queued only where a question is expected, so none is left over for the next
        // case.
        if (c.answer)
            boxes().answer(c.answer);
        EXPECT_EQ(CheckScanTargetPath(Variant(c.directory), Variant(c.name)), c.result);
        EXPECT_EQ(boxes().texts(), c.boxes);
    }
    // The same on full paths.
    boxes().clear();
    EXPECT_TRUE(CheckScanTargetFile(dir + QStringLiteral("/new.tif")));
    EXPECT_FALSE(CheckScanTargetFile(home().path(QStringLiteral("missing/new.tif"))));
    boxes().answer(vbCancel);
    EXPECT_FALSE(CheckScanTargetFile(dir + QStringLiteral("/taken.tif")));
    // Three calls but two boxes: the free name in the existing directory passes silently.
    EXPECT_EQ(boxes().texts(), (QStringList{badDir, overwrite}));
    ASSERT_EQ(boxes().boxes().size(), 2u);
    EXPECT_EQ(boxes().boxes()[1].flags, vbOKCancel | vbExclamation);
}

TEST_F(ScanServicesTest, AcquireToBufferFile) {
    SaveScanImageFormat(QStringLiteral("BMP"));
    struct Case {
        const char* name;
        std::optional<int> code; // none: a page is scanned
        bool stored;
        QStringList boxes;
    };
    // Only the scanned page yields a path and a file. Code -3 has a message of its own; -1 and the
    // unrelated 7 both end silently with an empty result.
    const QList<Case> cases = {
        {"scanned", std::nullopt, true, {}},
        {"incompatible", -3, false, {kIncompatible}},
        {"cancelled", -1, false, {}},
        {"other code", 7, false, {}},
    };
    // The home is new and its ini file has no counter yet, so the four cases use temp1.bmp to
    // temp4.bmp.
    int expectedCounter = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        twain->calls.clear();
        twain->acquireToFilenameResult = c.code;
        twain->pages = {ScriptedTwain::PageSpec{}};
        const QString expected =
            bufferFolder() + QStringLiteral("/temp%1.bmp").arg(expectedCounter++);
        const QString result = AcquireToBufferFile(nullptr);
        EXPECT_EQ(result, c.stored ? expected : QString());
        EXPECT_EQ(QFile::exists(expected), c.stored);
        EXPECT_EQ(boxes().texts(), c.boxes);
        // The source's dialog is shown; the counter moves on whatever came of it.
        EXPECT_EQ(twain->calls,
                  (QStringList{QStringLiteral("TWAIN_SetHideUI 0"),
                               QStringLiteral("TWAIN_AcquireToFilename ") + expected}));
        // The post-increment above has already moved expectedCounter on, so it now equals the
        // value the call should have stored: after temp1.bmp that is "2".
        EXPECT_EQ(counter(), QString::number(expectedCounter));
    }
    // The file must load as an image, not merely exist; temp1.bmp comes from the first case, the
    // one that scanned.
    EXPECT_TRUE(QImage(bufferFolder() + QStringLiteral("/temp1.bmp")).width() > 0);
}

TEST_F(ScanServicesTest, AcquireToBufferFileReportsARaisedError) {
    QFile f(bufferFolder());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The blocked folder is the one that makes GetNextScanBufferFileName throw. Here the error
    // must not reach the caller: it becomes one box and an empty path.
    EXPECT_EQ(AcquireToBufferFile(nullptr), QString());
    EXPECT_EQ(boxes().texts(), QStringList{QStringLiteral("Path/File access error")});
}

TEST_F(ScanServicesTest, ConvertImageFileToJpeg) {
    const QString bmp = writeBmp(QStringLiteral("page.bmp"));
    const QString jpg = home().path(QStringLiteral("page.jpg"));
    EXPECT_TRUE(ConvertImageFileToJpeg(bmp, jpg));
    const QImage image(jpg, "JPG");
    // The conversion keeps the pixel size of the page that writeBmp made.
    EXPECT_EQ(image.size(), QSize(120, 160));
    EXPECT_TRUE(boxes().texts().isEmpty());

    // A file that is no image: its message, and false.
    const QString corrupt = writeFile(QStringLiteral("corrupt.bmp"), "BM not really");
    EXPECT_FALSE(ConvertImageFileToJpeg(corrupt, home().path(QStringLiteral("c.jpg"))));
    ASSERT_EQ(boxes().texts().size(), 1);
    // The box names the source file when reading fails; when writing fails, further down, it names
    // the target.
    EXPECT_TRUE(boxes().lastText().contains(QStringLiteral("corrupt.bmp")));
    EXPECT_FALSE(QFile::exists(home().path(QStringLiteral("c.jpg"))));

    // A JPEG that cannot be written is no success.
    boxes().clear();
    const QString nowhere = home().path(QStringLiteral("missing/page.jpg"));
    EXPECT_FALSE(ConvertImageFileToJpeg(bmp, nowhere));
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().contains(nowhere));
}

TEST_F(ScanServicesTest, AvailabilityIsTheLibrarys) {
    EXPECT_TRUE(IsTwainAvailable());
    // The flag is turned off between two calls, so the second answer must come from the library
    // again and not from a remembered first one.
    twain->available = false;
    EXPECT_FALSE(IsTwainAvailable());
}

TEST_F(ScanServicesTest, ServicesNoCommandStarts) {
    const QString path = home().path(QStringLiteral("auto.pdf"));
    AcquireMultipageFileWithAutoScan(nullptr, path);
    // The whole list is compared, so the order counts: dialog, append flag and JPEG quality are
    // set before the source is opened, auto scan after that and before the acquisition.
    EXPECT_EQ(twain->calls,
              (QStringList{QStringLiteral("TWAIN_LogFile 1"), QStringLiteral("TWAIN_SetHideUI 0"),
                           QStringLiteral("TWAIN_SetFileAppendFlag 0"),
                           QStringLiteral("TWAIN_SetJpegQuality 75"),
                           QStringLiteral("TWAIN_OpenDefaultSource"),
                           QStringLiteral("TWAIN_SetAutoScan 1"),
                           QStringLiteral("TWAIN_AcquireMultipageFile ") + path}));
    twain->calls.clear();
    // An open result of 0 is a failure. The error report must be the last call, which rules out an
    // acquisition after it.
    twain->openResult = 0;
    AcquireMultipageFileWithAutoScan(nullptr, path);
    EXPECT_EQ(twain->calls.last(), QStringLiteral("TWAIN_ReportLastError Unable to scan."));

    twain->calls.clear();
    EXPECT_FALSE(LoadScannedPagePicture(writeBmp(QStringLiteral("p.bmp"))).isNull());
    // The loaded page is freed after the picture is made from it, so the picture must not depend
    // on the native page any longer.
    EXPECT_EQ(twain->calls,
              (QStringList{QStringLiteral("DIB_LoadPage 1"), QStringLiteral("DIB_ToPicture"),
                           QStringLiteral("TWAIN_FreeNative")}));
    // A file that can't be loaded gives a null picture and a single box; the good file before it
    // added none.
    EXPECT_TRUE(LoadScannedPagePicture(writeFile(QStringLiteral("bad.bmp"), "x")).isNull());
    EXPECT_EQ(boxes().texts().size(), 1);
}

} // namespace
