/*
 * Tests, names, opens, prints, numbers and trashes files for the rest of the program, on paths
 * that split at "/". Opening starts in OpenDocument, which maps the path to a network path and
 * then sends addresses to ShellOpenDefault, folders to ExploreFolder, and files to the desktop
 * launcher or, with no application for them, to ShowOpenWithDialog. File times travel as tick
 * counts in two halves and become local date and time only for texts and ages. Nothing is cached
 * here: the launcher and the network paths are asked for anew at each call.
 */
#include "ShellRoutines.h"

#include "LangTable.h"
#include "NetworkPaths.h"
#include "PrintJob.h"
#include "RegistrySettings.h"
#include "StringRoutines.h"
#include "SystemHelpers.h"

#include "controls/shellpath/KnownFolders.h"
#include "platform/core/AppError.h"
#include "platform/desktop/DesktopApps.h"
#include "platform/desktop/FileStatus.h"
#include "platform/desktop/Launcher.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QChar kSep = QLatin1Char('/');

// Seconds between 1 January 1601 and 1 January 1970.
constexpr int64_t kEpochDiffSecs = 11644473600LL;
constexpr int64_t kTicksPerSec = 10000000LL;

// Empty and Null both become the empty text, so the path routines below need only one test for "no
// path".
QString textOf_ShellRoutines(const Variant& v) {
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// Splits the count so that (high << 32) | low gives it back: 0x100000002 becomes high 1, low 2.
FILETIME ticksToFileTime(int64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(ticks & 0xffffffffLL);
    ft.dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
    return ft;
}

// Moves the start from 1970 to 1601 and drops what is below one tick: 0 seconds and 250
// nanoseconds become 116444736000000000 + 2 ticks.
FILETIME fromFileTime(const desktop::FileTime& t) {
    return ticksToFileTime((t.seconds + kEpochDiffSecs) * kTicksPerSec + t.nanoseconds / 100);
}

// Zero marks a record that was never filled. A file dated at the start of 1970 does not look like
// that, as fromFileTime has added the years since 1601.
bool isZero(const FILETIME& ft) {
    return ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0;
}

// The creation time as the date text gives it: local time to the minute.
// Invalid when the time is not after 30-12-1899.
QDateTime creationMinute(const FILETIME& ft) {
    const QDateTime dt = FileTimeToDateTime(ft);
    // The null result lets each caller choose its own answer: "(No Date)" for the text, 0 for the
    // age.
    if (!dt.isValid() || dt.date() <= QDate(1899, 12, 30))
        return {};
    // Seconds and milliseconds are cut, not rounded: 10:05:59 becomes 10:05.
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

// NUL is refused whatever the list holds. It needs its own test because the lists are string
// literals, whose loop ends before the terminator.
bool hasAnyOf(const QString& text, QLatin1String chars) {
    if (text.contains(QChar(0)))
        return true;
    for (const char c : chars)
        if (text.contains(QLatin1Char(c)))
            return true;
    return false;
}

// The value of key in [group] of an ini-style file; case-insensitive names.
QString iniValue(const QString& file, const QString& group, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    bool inGroup = false;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        // Trimming also takes the carriage return of a CRLF line end; with it in place a group
        // header would not end with "]".
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each header sets the flag afresh, so keys count only between the wanted header and
            // the next one.
            inGroup = line.mid(1, line.size() - 2).compare(group, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first "=" divides the line, so a value may hold more of them: "URL=x?a=b" gives
        // "x?a=b". A line that starts with "=" has no key and is passed over; the first match
        // wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// Schemes an address may hand to the desktop; others could start any
// registered handler on a text that came from a link or a file.
bool isOpenableScheme(const QString& scheme) {
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("ftp"), QStringLiteral("mailto")};
    return schemes.contains(scheme.toLower());
}

QUrl defaultHandlerUrl(const QString& path) {
    if (IsUrlFile(path) && FileExists(path)) {
        // An Internet shortcut names its address in [InternetShortcut] URL=.
        const QUrl target(iniValue(path, QStringLiteral("InternetShortcut"), QStringLiteral("URL")),
                          QUrl::StrictMode);
        // When the address is missing, malformed or of another scheme, the shortcut file itself is
        // handed to the desktop in place of its target.
        if (target.isValid() && isOpenableScheme(target.scheme()))
            return target;
        return QUrl::fromLocalFile(path);
    }
    // Such a text has no scheme, so without this case it would end up as a local file name.
    if (path.left(4).toUpper() == QLatin1String("WWW."))
        return QUrl(QStringLiteral("http://") + path, QUrl::StrictMode);
    const QUrl url(path, QUrl::StrictMode);
    // A plain path such as "/home/a.txt" parses as a valid URL too, but its scheme is empty and
    // not in the list, so it goes on to the local file case.
    if (url.isValid() && isOpenableScheme(url.scheme()))
        return url;
    return QUrl::fromLocalFile(path);
}

} // namespace

// ---- File and folder tests -------------------------------------------------

bool FileExists(const QString& path) {
    // The system reads a path only up to an embedded NUL, so such a text would be answered for a
    // different, shorter name.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    // QFileInfo follows symbolic links: a link to a folder counts as a folder, and a link whose
    // target is gone does not exist.
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    return QFileInfo(path).isDir();
}

BY_HANDLE_FILE_INFORMATION ReadFileInformation(const QString& path) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!FileExists(path))
        return info;
    // The file may have gone since FileExists looked, or its status may be unreadable; the record
    // then stays all zero, as for a missing file.
    const auto st = desktop::ReadFileStatus(path);
    if (!st || st->isDirectory)
        return info;
    // Read-only means that no one has the write bit, neither owner, group nor others: 0444 is
    // read-only, 0644 is not.
    const bool readOnly = (st->permissions & 0222) == 0;
    const bool hidden = QFileInfo(path).fileName().startsWith(QLatin1Char('.'));
    // The two bits add up: a file ".a" with mode 0444 gets 0x3. The normal value below stands only
    // when neither is set.
    info.dwFileAttributes = (readOnly ? 0x1u : 0u) | (hidden ? 0x2u : 0u);
    if (info.dwFileAttributes == 0)
        info.dwFileAttributes = 0x80; // normal
    info.ftCreationTime = fromFileTime(st->created);
    info.ftLastAccessTime = fromFileTime(st->accessed);
    info.ftLastWriteTime = fromFileTime(st->modified);
    // Device major 8, minor 1 gives 0x800001.
    info.dwVolumeSerialNumber = (st->deviceMajor << 20) | st->deviceMinor;
    // A size of 5 GiB, 0x140000000, is stored as high 1 and low 0x40000000; fileSize() joins the
    // halves again.
    info.nFileSizeHigh = static_cast<uint32_t>(st->size >> 32);
    info.nFileSizeLow = static_cast<uint32_t>(st->size & 0xffffffffULL);
    info.nNumberOfLinks = st->links;
    info.nFileIndexHigh = static_cast<uint32_t>(st->inode >> 32);
    info.nFileIndexLow = static_cast<uint32_t>(st->inode & 0xffffffffULL);
    return info;
}

// An existing file of no bytes gives 0 as well, so 0 alone does not tell that the file is missing.
int64_t GetFileSizeLow(const QString& path) {
    return ReadFileInformation(path).fileSize();
}

QDateTime FileTimeToDateTime(const FILETIME& ft) {
    const int64_t ticks = (int64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // Ticks below a millisecond are dropped. A zero FILETIME comes out as the start of 1601 in
    // UTC, which is a valid date, so isValid() does not catch an unfilled time.
    const int64_t msecs = ticks / 10000 - kEpochDiffSecs * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime();
}

// Undoes FileTimeToDateTime to the millisecond only: 12345 ticks go out as 1 ms and return as
// 10000, so compare converted times with that in mind.
FILETIME DateTimeToFileTime(const QDateTime& dt) {
    return ticksToFileTime((dt.toMSecsSinceEpoch() + kEpochDiffSecs * 1000) * 10000);
}

QString FileTimeToDateText(const FILETIME& ft) {
    const QDateTime dt = FileTimeToDateTime(ft);
    if (!dt.isValid())
        return {};
    // A zero time passes the check above and is caught here by the 1899 limit, so it reads "(No
    // Date)" and not the empty text.
    const QDateTime minute = creationMinute(ft);
    if (!minute.isValid())
        return QStringLiteral("(No Date)");
    return Variant(minute).toString();
}

int64_t GetFileAgeMinutes(const QString& path, const QDateTime& now) {
    const BY_HANDLE_FILE_INFORMATION info = ReadFileInformation(path);
    if (isZero(info.ftCreationTime))
        return 0;
    const QDateTime created = creationMinute(info.ftCreationTime);
    if (!created.isValid() || !now.isValid())
        return 0;
    // The creation minute is in local time, so now is brought there before its seconds are cut.
    const QDateTime local = now.toLocalTime();
    const QDateTime nowMinute(local.date(), QTime(local.time().hour(), local.time().minute()));
    // Counts minute boundaries, not elapsed time: created 10:05:59 and asked at 10:06:01 gives 1.
    // The result is negative when the creation lies after now.
    return created.secsTo(nowMinute) / 60;
}

bool IsFileOlderThanTenMinutes(const QString& path, const QDateTime& now) {
    const int64_t age = GetFileAgeMinutes(path, now);
    // Exactly 10 is not older, 11 is. A creation time more than ten minutes ahead counts as old
    // too, while a file that cannot be read has age 0 and does not.
    return age < -10 || age > 10;
}

// ---- Name parts -----------------------------------------------------------------

QString GetFileNameFromPath(const Variant& path) {
    const QString s = textOf_ShellRoutines(path);
    // Without a "/" lastIndexOf gives -1, so the cut starts at 0 and the whole text is the name; a
    // path ending in "/" gives the empty name.
    return s.mid(s.lastIndexOf(kSep) + 1);
}

// Only the last extension goes: "a.tar.gz" gives "a.tar", and ".profile" gives the empty text.
QString GetFileBaseName(const Variant& path) {
    const QString name = GetFileNameFromPath(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Two kinds of nothing come back: an empty string for no path or a text ending in ".", an Empty
// variant for a text without any ".".
Variant ExtractFileExtension(const Variant& path) {
    if (path.isEmptyOrNull())
        return Variant(QString());
    const QString s = path.toString();
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return Variant();
    return Variant(s.mid(dot + 1));
}

Variant GetFileExtension(const Variant& path) {
    return ExtractFileExtension(path);
}

// The extension is given without its dot: "a.txt" with "pdf" gives "a.pdf", and "a" gives "a.pdf"
// as well.
QString ReplaceFileExtension(const QString& path, const QString& extension) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.left(dot)) + QLatin1Char('.') + extension;
}

// The empty text stays empty, so a name joined to it remains relative and does not move to the
// root.
QString AddBackslash(const Variant& path) {
    const QString s = textOf_ShellRoutines(path);
    if (s.isEmpty() || s.endsWith(kSep))
        return s;
    return s + kSep;
}

bool IsShortcutFile(const Variant& path) {
    const QString s = textOf_ShellRoutines(path);
    if (s.isEmpty())
        return false;
    // Asked before the name is looked at, so a symbolic link counts whatever its extension, even
    // when its target is gone.
    if (QFileInfo(s).isSymLink())
        return true;
    if (ExtractFileExtension(path).toString().toLower() != QLatin1String("desktop"))
        return false;
    // A desktop entry of another type, such as an application's, is no shortcut.
    return desktop::DesktopApps::readDesktopEntry(s).value(QStringLiteral("Type")) ==
           QLatin1String("Link");
}

// Judges by the name alone; defaultHandlerUrl tests separately that the file exists before it
// reads it.
bool IsUrlFile(const Variant& path) {
    return GetFileExtension(path).toString().toUpper() == QLatin1String("URL");
}

// Keeps the closing "/", so this and GetFileNameFromPath together give the path back: "/a/b.txt"
// splits into "/a/" and "b.txt".
QString GetFileDirectory(const Variant& path) {
    const QString s = textOf_ShellRoutines(path);
    const qsizetype slash = s.lastIndexOf(kSep);
    return slash < 0 ? QString() : s.left(slash + 1);
}

QString NearestExistingFolder(const QString& path) {
    if (path.isEmpty() || IsWebAddress(Variant(path)) || QDir::isRelativePath(path))
        return QString();
    // Looks from the parent upwards, so the path itself is not the answer even when it is a
    // folder. With only "/a" in place, "/a/b/c.txt" tries "/a/b" and then returns "/a". cleanPath
    // takes off a closing "/", which would otherwise count as a level of its own.
    for (QFileInfo at(QDir::cleanPath(path)); !at.isRoot(); at = QFileInfo(at.path())) {
        const QFileInfo folder(at.path());
        if (folder.isDir())
            return folder.filePath();
    }
    return QDir::rootPath();
}

bool IsWebAddress(const Variant& path) {
    // Four letters are compared, so "HTTP" covers https as well.
    const QString head = textOf_ShellRoutines(path).left(4).toUpper();
    return head == QLatin1String("HTTP") || head == QLatin1String("WWW.") ||
           head == QLatin1String("FTP:");
}

// ---- Character checks ---------------------------------------------------------------

bool IsValidPathText(const QString& text) {
    // Separators and the colon pass here, as a whole path may hold them; HasNoForbiddenFileChar
    // refuses them for a single name.
    return !text.isEmpty() && !hasAnyOf(text, QLatin1String("|*?\"><"));
}

bool HasNoForbiddenFileChar(const Variant& text) {
    const QString s = textOf_ShellRoutines(text);
    return !s.isEmpty() && !hasAnyOf(s, QLatin1String("/\\|:*?\"><"));
}

// Only the part after the last "/" is judged, so the folders may hold any character, and a path
// that ends in "/" fails for its empty name.
bool IsValidFileName(const Variant& text) {
    return HasNoForbiddenFileChar(Variant(GetFileNameFromPath(text)));
}

bool HasNoNulChar(const Variant& text) {
    const QString s = textOf_ShellRoutines(text);
    return !s.isEmpty() && !s.contains(QChar(0));
}

// ---- Special folders --------------------------------------------------------------------

QString GetShellSpecialFolderPath(int csidl) {
    // The folder numbers are the shell path library's own.
    return shellpath::SpecialFolderPlace(csidl);
}

QString GetInternetCachePath() {
    return GetShellSpecialFolderPath(CSIDL_INTERNET_CACHE);
}

QString GetMyDocumentsPath() {
    return GetShellSpecialFolderPath(CSIDL_PERSONAL);
}

QString GetSystemFolderPath() {
    const QString path = GetShellSpecialFolderPath(CSIDL_SYSTEM);
    return path.isEmpty() ? GetSystemFolderFromFonts() : path;
}

// Takes the folder beside the fonts: "/x/Fonts" gives "/x/System".
QString GetSystemFolderFromFonts() {
    return GetFileDirectory(Variant(GetShellSpecialFolderPath(CSIDL_FONTS))) +
           QStringLiteral("System");
}

bool IsInInternetCache(const QString& path) {
    const QString cache = GetInternetCachePath();
    // An empty cache path must stop here: AddBackslash would leave it empty, and every text starts
    // with the empty text.
    if (path.isEmpty() || cache.isEmpty())
        return false;
    // Below the folder, not a sibling whose name starts the same way.
    return path.toUpper().startsWith(AddBackslash(Variant(cache)).toUpper());
}

// ---- Shortcuts --------------------------------------------------------------------------

void ReadShortcut(const QString& shortcutPath, QString& targetPath, QString& workingFolder,
                  QString& arguments, QString& iconPath, int& iconIndex, int& showCommand) {
    if (shortcutPath.isEmpty() || shortcutPath.contains(QChar(0)))
        return;
    const QFileInfo fi(shortcutPath);
    QString target;
    QString folder;
    QString icon;
    // Tested before the suffix, so a symbolic link named "x.desktop" gives its own target and is
    // not read as a desktop entry.
    if (fi.isSymLink()) {
        target = fi.symLinkTarget();
    } else if (fi.suffix().toLower() == QLatin1String("desktop")) {
        const auto entry = desktop::DesktopApps::readDesktopEntry(shortcutPath);
        if (entry.value(QStringLiteral("Type")) != QLatin1String("Link"))
            return;
        const QString url = entry.value(QStringLiteral("URL"));
        if (url.isEmpty())
            return;
        const QUrl parsed(url);
        // A file URL becomes a plain path, with "%20" turned back into a space; any other address
        // stays as written.
        target = parsed.isLocalFile() ? parsed.toLocalFile() : url;
        folder = entry.value(QStringLiteral("Path"));
        icon = entry.value(QStringLiteral("Icon"));
    } else {
        return;
    }
    if (target.isEmpty())
        return;
    // The outputs are written only from here on, after the last return that gives up, so a caller
    // gets either a whole reading or its own values untouched.
    targetPath = target;
    workingFolder = folder;
    arguments = QString();
    iconPath = icon;
    iconIndex = 0;
    showCommand = 1; // normal window
}

// The target starts out empty and ReadShortcut leaves it so when it gives up, so an unreadable
// shortcut resolves to the empty text.
QString ResolveShortcutPath(const QString& shortcutPath) {
    QString target;
    QString folder;
    QString arguments;
    QString icon;
    int iconIndex = 0;
    int show = 0;
    ReadShortcut(shortcutPath, target, folder, arguments, icon, iconIndex, show);
    return TruncateAtNul(target);
}

// ---- Opening, exploring, printing ----------------------------------------------------------

namespace {

// Tells the user why a document did not open: the desktop has no way to it.
void reportNotOpened(const QString& what) {
    MsgBox(QStringLiteral("No application of this desktop could open:\n") + what,
           vbExclamation | vbOKOnly, ui::AppTitle());
}

} // namespace

int OpenDocument(const QString& path, QString& verb, bool showMessage, const QString& computer) {
    const QString target = ToNetworkPath(path, computer);
    // Addresses come first because they would fail the folder and file tests below and be reported
    // as missing.
    if (IsUrlFile(Variant(target)) || IsWebAddress(Variant(target))) {
        // The caller gets 1 whatever comes of this; ShellOpenDefault tells the user itself when
        // the desktop refuses.
        ShellOpenDefault(target);
        return 1;
    }
    if (DirectoryExists(target)) {
        ExploreFolder(nullptr, target);
        return 1;
    }
    if (!FileExists(target)) {
        // showMessage silences only this message; a failure to open further down is reported in
        // either case.
        if (showMessage)
            MsgBox(LangText(117), vbExclamation | vbOKOnly, ui::AppTitle());
        return 0;
    }
    if (verb.isEmpty())
        verb = QStringLiteral("run");
    desktop::Launcher& launcher = desktop::launcher();
    // Asked before opening, so that a type without an application leads to a choice and not to a
    // failed start.
    if (launcher.desktopApps().applicationsForFile(target).isEmpty()) {
        ShowOpenWithDialog(target);
        return -1;
    }
    if (!launcher.openUrl(QUrl::fromLocalFile(target))) {
        reportNotOpened(target);
        // Here -1 means that an application is known but the opening failed; the user has been
        // told already.
        return -1;
    }
    return 1;
}

// The result is 0 in both cases, so it does not tell a caller whether the document opened.
int ShellOpenDefault(const QString& path) {
    if (!desktop::launcher().openUrl(defaultHandlerUrl(path)))
        reportNotOpened(path);
    return 0;
}

void ExploreFolder(QWidget* /*owner*/, const QString& folder) {
    if (!folder.isEmpty())
        desktop::launcher().openUrl(QUrl::fromLocalFile(folder));
}

void ShowOpenWithDialog(const QString& path) {
    if (path.isEmpty())
        return;
    desktop::Launcher& launcher = desktop::launcher();
    const desktop::DesktopApps apps = launcher.desktopApps();
    // The type's own applications first, then every other that takes a file.
    QList<desktop::DesktopApp> choices = apps.applicationsForFile(path);
    for (const desktop::DesktopApp& app : apps.applicationsTakingFiles()) {
        // Compared by id, so an application in both lists keeps its earlier place: a, b followed
        // by b, c gives a, b, c.
        const bool listed =
            std::any_of(choices.begin(), choices.end(),
                        [&](const desktop::DesktopApp& c) { return c.id == app.id; });
        if (!listed)
            choices << app;
    }
    if (choices.isEmpty()) {
        reportNotOpened(path);
        return;
    }
    const int chosen = launcher.chooseApplication(path, choices);
    // The answer is an index into choices; one outside the list means nothing was chosen and ends
    // without a message.
    if (chosen < 0 || chosen >= choices.size())
        return;
    const QStringList command = desktop::DesktopApps::commandFor(choices.at(chosen), path);
    // The empty test has to stand first, as first() may not be called on an empty list. The first
    // item is the program, the rest its arguments.
    if (command.isEmpty() || !launcher.startProgram(command.first(), command.mid(1)))
        MsgBox(QStringLiteral("The application could not be started:\n") + choices.at(chosen).name,
               vbExclamation | vbOKOnly, ui::AppTitle());
}

void PrintDocument(const QString& path, QWidget* owner) {
    PrintJob::Start(path, owner);
}

// ---- Another computer's paths ---------------------------------------------------------------

QString ShareRoot() {
    return RegGetSetting(QStringLiteral("ShareRoot")).toString();
}

bool IsUnderShareRoot(const QString& path) {
    return NetworkPaths(ShareRoot(), {}).IsUnderShareRoot(path);
}

int GetDriveTypeText(const QString& path, QString& typeText) {
    static const char* const texts[] = {"(unknown)",    "",       "Removable Drive", "Fixed Drive",
                                        "Remote Drive", "CD-ROM", "RAM Disk"};
    // An empty path asks about the current folder.
    const int type = NetworkPaths::Read().DriveType(path.isEmpty() ? QDir::currentPath() : path);
    // The texts stand in the order of the DriveType codes, 0 to 6. A code outside them gets an
    // empty text instead of a read past the table, and is still returned.
    typeText = (type >= 0 && type <= DRIVE_RAMDISK) ? QString::fromLatin1(texts[type]) : QString();
    return type;
}

bool IsLocalDrivePath(const QString& path) {
    return NetworkPaths::Read().IsLocalDrivePath(path);
}

bool IsThisComputer(const QString& computer) {
    return computer.toUpper() == gComputerName.toString().toUpper();
}

QString MakeDriveSharePath(const QString& path, const QString& computer) {
    return NetworkPaths::Read().MakeDriveSharePath(path, computer);
}

QString ToNetworkPath(const QString& path, const QString& computer) {
    // A link of this computer needs neither the setting nor the mount table.
    if (NetworkPaths::IsOwnComputer(computer))
        return path;
    return NetworkPaths::Read().ToNetworkPath(path, computer);
}

// ---- Files the system makes or removes ---------------------------------------------------------

Variant MakeNumberedFileName(QString& extension, const Variant& folder) {
    // The caller's own text changes: "txt" comes back as ".txt", while an empty extension stays
    // empty and adds no dot.
    if (!extension.isEmpty())
        extension = QLatin1Char('.') + extension;
    const QString dir = AddBackslash(folder);
    // A 64-bit counter: a folder full of numbered files cannot overflow it.
    for (int64_t n = 0;; ++n) {
        // Counts from "00000000", padded to eight digits. The name is returned without its folder
        // and no file is made, so a second call before the caller creates it gives the same name.
        const QString candidate = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')) + extension;
        if (!FileExists(dir + candidate))
            return Variant(candidate);
    }
}

QString GetFreeNumberedFileName(QString& folder, const QString& baseName,
                                const QString& extension) {
    // The caller's folder gets its closing "/" even when the search then fails.
    folder = AddBackslash(Variant(folder));
    // In a missing folder every name would look free, so it is refused before the search.
    if (!DirectoryExists(folder))
        return {};
    for (int64_t n = 1;; ++n) {
        const QString candidate =
            folder + baseName + QString::number(n) + QLatin1Char('.') + extension;
        // With "scan1.pdf" in place the answer is "scan2.pdf", with the folder in front, unlike
        // MakeNumberedFileName. The file is not created, so the name is free only as of this look.
        if (!FileExists(candidate))
            return candidate;
    }
}

bool DeleteToRecycleBin(const QStringList& paths) {
    if (paths.isEmpty())
        return false;
    const QString question =
        paths.size() == 1
            ? QStringLiteral("Are you sure you want to move '%1' to the Trash?")
                  .arg(GetFileNameFromPath(Variant(paths.first())))
            : QStringLiteral("Are you sure you want to move these %1 items to the Trash?")
                  .arg(paths.size());
    // One question covers the whole list, and any answer but Yes leaves every file in place.
    if (MsgBox(question, vbYesNo | vbQuestion, QStringLiteral("Confirm File Delete")) != vbYes)
        return false;
    bool allMoved = true;
    for (const QString& path : paths) {
        if (QFile::moveToTrash(path))
            continue;
        // A failure does not stop the loop. False after a Yes therefore means that at least one
        // file stayed, while others may already be in the Trash.
        allMoved = false;
        MsgBox(QStringLiteral("Cannot move '%1' to the Trash.").arg(path), vbOKOnly | vbCritical,
               QStringLiteral("Error Deleting File"));
    }
    return allMoved;
}
