/*
 * Sits between the scan windows and the scanning library: it keeps the current format, hands out
 * numbered buffer file names, runs acquisitions, checks targets, and converts or loads images.
 * Loading or saving the format setting updates both gScanFormat and the library, and the file
 * extension is derived from gScanFormat. The single-page scan and the image functions turn an
 * AppError into a message and an empty or false result, so their callers test the result. Buffer
 * numbering and the folder lookup let errors rise instead. Dialog, feeder and multi-transfer flags
 * are library state that outlasts a call, which is why runs set them first and CloseMultipageRun
 * resets them.
 */
#include "EZTwain.h"

#include "ScanFormats.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "app/foundation/clsIniFile.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/core/GlobalsReset.h"
#include "platform/core/ScanBufferFolder.h"
#include "platform/twain/Eztwain.h"
#include "platform/twain/TwainCodes.h"
#include "platform/twain/TwainLibrary.h"
#include "platform/ui/MsgBox.h"

#include <cmath>
#include <limits>
#include <optional>

int32_t gScanFormat = 0;

void ResetScanGlobals() {
    gScanFormat = 0;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetScanGlobals);

namespace {

void setFormat(int32_t code) {
    gScanFormat = code;
    TWAIN_SetSaveFormat(code);
}

// A folder id as the number the database keeps; a text counts only when it
// is a whole number.
std::optional<int32_t> folderIdNumber(const Variant& id) {
    if (!id.isNumeric())
        return std::nullopt;
    const double d = id.toDouble();
    // The range test has to come before the cast, since converting an out-of-range double to
    // int32_t is undefined. 12 passes, 12.5 differs from its floor, and 3000000000 exceeds
    // 2147483647; the last two yield no id.
    if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
        d > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(d);
}

// Folds "not set" and "does not exist" into one empty result, so callers need a single test.
QString existingDirectory(const QString& path) {
    return !path.isEmpty() && DirectoryExists(path) ? path : QString();
}

// The checks run in a fixed order and the first that fails ends them: missing directory, declined
// overwrite, bad name. Nothing is written or deleted here; agreeing to overwrite merely lets the
// caller go on.
bool checkTarget(const QString& directory, const QString& fullPath, bool nameReachesFolder) {
    if (directory.isEmpty() || !DirectoryExists(directory)) {
        MsgBox(QStringLiteral("Invalid Directory For Scanned File"), vbOKOnly);
        return false;
    }
    // The question appears only when the file exists. Cancel refuses the target without a further
    // message.
    if (FileExists(fullPath) && MsgBox(QStringLiteral("File already exist, overwrite ?"),
                                       vbOKCancel | vbExclamation) == vbCancel)
        return false;
    if (IsValidFileName(Variant(fullPath)) && !nameReachesFolder)
        return true;
    MsgBox(QStringLiteral("Invalid File Name For Scanned File"), vbOKOnly);
    return false;
}

} // namespace

bool IsTwainAvailable() {
    return twain::library().IsAvailable();
}

void LoadScanImageFormat() {
    // Upper-casing lets a stored "jpg" find the entry for "JPG".
    const ScanFormat* f = FindScanFormatByText(RegGetScanImgFormat().toUpper());
    if (!f) {
        f = &FallbackScanFormat();
        RegSetScanImgFormat(f->registryText);
    }
    setFormat(f->code);
}

void SaveScanImageFormat(const QString& formatName) {
    const ScanFormat* f = FindScanFormatByText(formatName.toUpper());
    if (!f)
        f = &FallbackScanFormat();
    // The table's own text is stored rather than formatName, so the setting holds a known name
    // even after unknown input.
    RegSetScanImgFormat(f->registryText);
    setFormat(f->code);
}

QString GetScanFileExtension() {
    const ScanFormat* f = FindScanFormatByCode(gScanFormat);
    return f ? f->extension : FallbackScanFormat().extension;
}

void SelectTwainSource(QWidget* owner) {
    TWAIN_SelectImageSource(owner);
}

QString GetNextScanBufferFileName(const QString& extension) {
    // Made before the counter is read, so a folder that cannot be created raises without using up
    // a number.
    const QString folder = CreateScanBufferFolder(AppPaths::home());
    const clsIniFile ini(DefaultIniPath());
    const Variant stored(
        ini.GetIniString(QString::fromLatin1(kIniScanBufferFileIdentity.section),
                         QString::fromLatin1(kIniScanBufferFileIdentity.key),
                         QString::fromLatin1(kIniScanBufferFileIdentity.defaultValue)));
    // A text that is not a number counts as 0.
    const int64_t n = stored.isNumeric() ? static_cast<int64_t>(std::floor(stored.toDouble())) : 0;
    // The counter moves on before any file exists, so a cancelled scan leaves a gap and the next
    // call still gets a new name. With 41 stored and extension "tif", 42 is written back and the
    // path ends in temp41.tif.
    ini.WriteIniString(QString::fromLatin1(kIniScanBufferFileIdentity.section),
                       QString::fromLatin1(kIniScanBufferFileIdentity.key), QString::number(n + 1));
    return AddBackslash(Variant(folder)) + QStringLiteral("temp") + QString::number(n) +
           QLatin1Char('.') + extension;
}

QString AcquireToBufferFile(QWidget* owner) {
    try {
        const QString path = GetNextScanBufferFileName(GetScanFileExtension());
        // An earlier feeder run may have hidden the source's dialog, and the flag stays until it
        // is set again.
        TWAIN_SetHideUI(0);
        const auto result = static_cast<int16_t>(TWAIN_AcquireToFilename(owner, path));
        if (result == 0)
            return path;
        // Refused while another scan runs or the scanners are still listed.
        if (result == twain::kBusy)
            MsgBox(twain::library().LastErrorText(), vbExclamation);
        if (result == -3)
            MsgBox(QStringLiteral("the scanned image is incompatible with graphic format\r\n"
                                  "for instance black-white (2 color) image is incompatible\r\n"
                                  "with jpg output format"),
                   vbOKOnly);
        // Results other than the two handled above, a cancel for example, end here without a
        // message.
        return {};
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return {};
    }
}

Variant GetFolderScanDirectory(const Variant& folderId) {
    if (!folderId.isEmptyOrNull()) {
        // The id goes to the database as a bound number; any other text
        // names no folder.
        if (const std::optional<int32_t> id = folderIdNumber(folderId)) {
            cDbConnect cn;
            cn.Connect(gDbPath);
            ado::Recordset rs =
                cn.OpenTABLE(QStringLiteral("T_FOLDERS"), QStringLiteral("FOLDER_ID=?"),
                             ado::adOpenForwardOnly, ado::Params{Variant(*id)});
            // A missing row, or a scan store that is not an existing directory, falls through to
            // the shared "Scan To Folder" directory below.
            if (rs.State() != 0 && !rs.Eof()) {
                const QString store =
                    existingDirectory(NzString(rs[QStringLiteral("SCAN_STORE")].Value()));
                if (!store.isEmpty())
                    return Variant(store);
            }
        }
    }
    const QString fallback = existingDirectory(GetScanToFolder());
    return fallback.isEmpty() ? Variant() : Variant(fallback);
}

bool CheckScanTargetPath(const Variant& directory, const Variant& fileName) {
    // An empty directory needs no test here: checkTarget refuses it before it looks at the joined
    // path.
    const QString dir = NzString(directory);
    const QString name = NzString(fileName);
    // A name with a slash would put the file into another folder.
    return checkTarget(dir, AddBackslash(Variant(dir)) + name, name.contains(QLatin1Char('/')));
}

bool CheckScanTargetFile(const QString& fullPath) {
    // In a full path, a slash of the name cannot be told from those of the folders, so the name
    // test is switched off.
    return checkTarget(GetFileDirectory(Variant(fullPath)), fullPath, false);
}

bool ConvertImageFileToJpeg(const QString& source, const QString& target) {
    try {
        PageHandle page = TWAIN_LoadNativeFromFilename(source);
        if (!page) {
            MsgBox(twain::library().LastErrorText());
            return false;
        }
        const int written = DIB_WriteToJpeg(page.get(), target);
        // Released before the result is examined, so the failure and the success exit both leave
        // no page behind.
        TWAIN_FreeNative(page);
        if (written != 0) {
            MsgBox(QStringLiteral("The JPEG file %1 could not be written:\r\n%2")
                       .arg(target, twain::library().LastErrorText()));
            return false;
        }
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return false;
    }
}

void AcquireMultipageFileWithAutoScan(QWidget* owner, const QString& path) {
    TWAIN_LogFile(1);
    TWAIN_SetHideUI(0);
    TWAIN_SetFileAppendFlag(0);
    TWAIN_SetJpegQuality(75);
    if (TWAIN_OpenDefaultSource() == 1) {
        // TWAIN negotiates capabilities with an open source, so this has to follow the successful
        // open.
        TWAIN_SetAutoScan(1);
        TWAIN_AcquireMultipageFile(owner, path);
    } else {
        TWAIN_ReportLastError(QStringLiteral("Unable to scan."));
    }
}

QPixmap LoadScannedPagePicture(const QString& path) {
    try {
        PageHandle page = DIB_LoadPage(path, 1);
        if (!page) {
            MsgBox(twain::library().LastErrorText());
            return {};
        }
        QPixmap picture = DIB_ToPicture(page.get());
        // The picture is made from the page's data, so the page can be released only after the
        // conversion.
        DIB_Free(page);
        return picture;
    } catch (const AppError& e) {
        MsgBox(e.Description());
        return {};
    }
}

// Brings the library back to single pages, a visible dialog and no feeder, so that the next scan
// does not inherit the settings of this run.
void CloseMultipageRun(QWidget* owner) {
    TWAIN_SetMultiTransfer(0);
    TWAIN_SetHideUI(0);
    TWAIN_SelectFeeder(0);
    TWAIN_CloseSource();
    TWAIN_DisableSource();
    // TWAIN requires a source to be disabled before it closes, and closed before its manager is,
    // hence this close between the two neighbouring calls.
    TWAIN_CloseSource();
    TWAIN_CloseSourceManager(owner);
}

QString ScanFailedText(int result) {
    // The text already ends in a blank, so -3 gives "code -3" while 5 gives "code" followed by two
    // blanks and "5".
    return QStringLiteral("Scan failed with result code ") +
           (result < 0 ? QString::number(result) : QLatin1Char(' ') + QString::number(result));
}
