#pragma once

#include "platform/core/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

// A file time: 100-nanosecond ticks since 1 January 1601 (UTC), in two halves.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

// What ReadFileInformation reports of a file; all zero when it cannot be read.
struct BY_HANDLE_FILE_INFORMATION {
    uint32_t dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint32_t dwVolumeSerialNumber = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    uint32_t nNumberOfLinks = 0;
    uint32_t nFileIndexHigh = 0;
    uint32_t nFileIndexLow = 0;

    int64_t fileSize() const { return (int64_t(nFileSizeHigh) << 32) | nFileSizeLow; }
};

// Drive type codes.
enum DriveType : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

// Special-folder numbers the program asks for.
enum SpecialFolder : int {
    CSIDL_DESKTOP = 0x00,
    CSIDL_PROGRAMS = 0x02,
    CSIDL_PERSONAL = 0x05,
    CSIDL_STARTUP = 0x07,
    CSIDL_MYMUSIC = 0x0d,
    CSIDL_MYVIDEO = 0x0e,
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_FONTS = 0x14,
    CSIDL_APPDATA = 0x1a,
    CSIDL_LOCAL_APPDATA = 0x1c,
    CSIDL_INTERNET_CACHE = 0x20,
    CSIDL_SYSTEM = 0x25,
    CSIDL_MYPICTURES = 0x27,
    CSIDL_PROFILE = 0x28,
};

// ---- File and folder tests -------------------------------------------------

bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);
BY_HANDLE_FILE_INFORMATION ReadFileInformation(const QString& path);
// The file's size in bytes (all 64 bits); 0 when it cannot be read.
int64_t GetFileSizeLow(const QString& path);
// A file time as local time.
QDateTime FileTimeToDateTime(const FILETIME& ft);
FILETIME DateTimeToFileTime(const QDateTime& dt);
// Local general date text to the minute; "(No Date)" for times up to 30-12-1899.
QString FileTimeToDateText(const FILETIME& ft);
// Minute boundaries from the file's creation to now; 0 when it cannot be read.
int64_t GetFileAgeMinutes(const QString& path, const QDateTime& now = QDateTime::currentDateTime());
bool IsFileOlderThanTenMinutes(const QString& path,
                               const QDateTime& now = QDateTime::currentDateTime());

// ---- Name parts (paths split and join at "/") --------------------------------

QString GetFileNameFromPath(const Variant& path);
QString GetFileBaseName(const Variant& path);
// The text after the last "." anywhere in the text; Empty when there is none.
Variant ExtractFileExtension(const Variant& path);
Variant GetFileExtension(const Variant& path);
QString ReplaceFileExtension(const QString& path, const QString& extension);
QString AddBackslash(const Variant& path);
// A .desktop file or a symbolic link: what stands for a shortcut here.
bool IsShortcutFile(const Variant& path);
bool IsUrlFile(const Variant& path);
QString GetFileDirectory(const Variant& path);
// The folder of a path that may be gone, or the nearest of its parents that
// is there; empty for a relative path or a web address.
QString NearestExistingFolder(const QString& path);
bool IsWebAddress(const Variant& path);

// ---- Character checks (false for the empty text) ------------------------------

bool IsValidPathText(const QString& text);
bool HasNoForbiddenFileChar(const Variant& text);
bool IsValidFileName(const Variant& text);
bool HasNoNulChar(const Variant& text);

// ---- Special folders ------------------------------------------------------------

QString GetShellSpecialFolderPath(int csidl);
QString GetInternetCachePath();
QString GetMyDocumentsPath();
QString GetSystemFolderPath();
QString GetSystemFolderFromFonts();
bool IsInInternetCache(const QString& path);

// ---- Shortcuts ----------------------------------------------------------------

// Reads a .desktop file of type Link or a symbolic link. Outputs the reading
// does not reach keep the caller's values.
void ReadShortcut(const QString& shortcutPath, QString& targetPath, QString& workingFolder,
                  QString& arguments, QString& iconPath, int& iconIndex, int& showCommand);
QString ResolveShortcutPath(const QString& shortcutPath);

// ---- Opening, exploring, printing ------------------------------------------------

// 1 opened or handed on, -1 no associated program (Open With shown), 0 missing.
int OpenDocument(const QString& path, QString& verb, bool showMessage, const QString& computer);
int ShellOpenDefault(const QString& path);
void ExploreFolder(QWidget* owner, const QString& folder);
void ShowOpenWithDialog(const QString& path);
// Prints through the print service (office documents turned into PDF
// first) on a thread beside the window, with a window to cancel it;
// what came of it is told to the user.
void PrintDocument(const QString& path, QWidget* owner = nullptr);

// ---- Another computer's paths ------------------------------------------------------

// The folder under which other computers' paths are reached.
QString ShareRoot();
bool IsUnderShareRoot(const QString& path);
int GetDriveTypeText(const QString& path, QString& typeText);
bool IsLocalDrivePath(const QString& path);
bool IsThisComputer(const QString& computer);
QString MakeDriveSharePath(const QString& path, const QString& computer);
QString ToNetworkPath(const QString& path, const QString& computer);

// ---- Files the system makes or removes ------------------------------------------------

Variant MakeNumberedFileName(QString& extension, const Variant& folder);
QString GetFreeNumberedFileName(QString& folder, const QString& baseName, const QString& extension);
bool DeleteToRecycleBin(const QStringList& paths);
