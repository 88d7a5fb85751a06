/*
 * Maps the shell's folder numbers to virtual roots and to folders of this desktop. Two tables pair
 * each supported number with a root, a function that works out its path, or both; find() searches
 * them for the public functions. SpecialFolderPlace gives the bare path, SpecialFolderPathOf adds
 * the check that it exists, and NormalizeSpecialFolder and SpecialFolderLocation look at the root
 * first and fall back on that checked path. Paths are worked out anew on each call, so changed
 * settings and newly made folders count at once. The share root is the only state kept here.
 */
#include "KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <array>

namespace shellpath {

namespace {

QString g_shareRoot = QStringLiteral("/net");
// While set, it takes precedence over g_shareRoot, which keeps its value for the time the source
// is null again.
QString (*g_shareRootSource)() = nullptr;

// Brings the share root into one spelling, as other code compares it with parent paths as plain
// text: " /srv/net/ " becomes "/srv/net". A blank setting falls back to "/net".
QString cleanShareRoot(const QString& path) {
    const QString root = QDir::cleanPath(path.trimmed());
    return root.isEmpty() ? QStringLiteral("/net") : root;
}

QString writable(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

QString configHome() {
    return writable(QStandardPaths::GenericConfigLocation);
}

// A folder named in $XDG_CONFIG_HOME/user-dirs.dirs that Qt has no location
// for (XDG_TEMPLATES_DIR, XDG_PUBLICSHARE_DIR). Only "$HOME/..." and absolute
// values count, as the file's own rules say.
QString userDir(const char* key) {
    QFile file(configHome() + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The opening quote belongs to the prefix, so an unquoted value does not match, nor does a
    // commented-out line.
    const QString prefix = QString::fromLatin1(key) + QStringLiteral("=\"");
    QTextStream in(&file);
    QString found;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.startsWith(prefix) || !line.endsWith(QLatin1Char('"')))
            continue;
        // For XDG_TEMPLATES_DIR="$HOME/Templates" the prefix takes 19 of 35 characters and the
        // closing quote one, which leaves the 15 of $HOME/Templates. Cutting the 5 of $HOME then
        // leaves "/Templates" to put after the home path.
        QString value = line.mid(prefix.size(), line.size() - prefix.size() - 1);
        if (value.startsWith(QStringLiteral("$HOME")))
            value = QDir::homePath() + value.mid(5);
        else if (!value.startsWith(QLatin1Char('/')))
            continue;
        // The loop goes on after a match, so the last usable line for the key wins.
        found = QDir::cleanPath(value);
    }
    // A key pointing at the home folder itself means "not set".
    return found == QDir::homePath() ? QString() : found;
}

// The first system-wide folder of a list (XDG_DATA_DIRS / XDG_CONFIG_DIRS)
// holding sub.
QString systemFolder(QStandardPaths::StandardLocation location, const QString& sub) {
    const QStringList all = QStandardPaths::standardLocations(location);
    const QString own = QStandardPaths::writableLocation(location);
    for (const QString& dir : all) {
        // standardLocations lists the user's own folder as well; without this test a personal
        // folder would pass for one shared by all users.
        if (dir == own)
            continue;
        const QString path = dir + sub;
        if (QFileInfo(path).isDir())
            return path;
    }
    return QString();
}

// One row of the tables. The captureless lambdas convert to plain function pointers, so a row
// holds no path, only the way to find it.
struct SpecialFolder {
    int id;
    // The virtual root standing for the number, or None for a folder.
    ShellRoot root;
    // Null for the virtual roots except QDesktop, which has both: asked for a path it gives the
    // desktop folder, asked for a location the virtual desktop.
    QString (*path)();
};

// Numbers not listed have no folder here. Folders of the other system that
// name its own installation (its own folder, administrative tools) or
// kinds of storage this desktop does not keep as folders (favourites,
// cookies, history, recent documents) have none either.
const std::array<SpecialFolder, 25> kFolders{{
    {QDesktop, ShellRoot::Desktop, [] { return writable(QStandardPaths::DesktopLocation); }},
    {QInternet, ShellRoot::Internet, nullptr},
    {QPrograms, ShellRoot::None, [] { return writable(QStandardPaths::ApplicationsLocation); }},
    {QControlPanel, ShellRoot::ControlPanel, nullptr},
    {QPrinters, ShellRoot::Printers, nullptr},
    {QMyDocuments, ShellRoot::None, [] { return writable(QStandardPaths::DocumentsLocation); }},
    {QStartUp, ShellRoot::None, [] { return configHome() + QStringLiteral("/autostart"); }},
    {QRecycleBin, ShellRoot::RecycleBin, nullptr},
    {QStartMenu, ShellRoot::None, [] { return writable(QStandardPaths::ApplicationsLocation); }},
    {QMyMusic, ShellRoot::None, [] { return writable(QStandardPaths::MusicLocation); }},
    {QMyVideo, ShellRoot::None, [] { return writable(QStandardPaths::MoviesLocation); }},
    {QDesktopDir, ShellRoot::None, [] { return writable(QStandardPaths::DesktopLocation); }},
    {QDrives, ShellRoot::Computer, nullptr},
    {QNetwork, ShellRoot::Network, nullptr},
    {QNetHood, ShellRoot::None, [] { return ShareRoot(); }},
    {QFonts, ShellRoot::None, [] { return writable(QStandardPaths::FontsLocation); }},
    {QTemplates, ShellRoot::None, [] { return userDir("XDG_TEMPLATES_DIR"); }},
    {QCommonStartMenu, ShellRoot::None,
     [] {
         return systemFolder(QStandardPaths::GenericDataLocation, QStringLiteral("/applications"));
     }},
    {QCommonPrograms, ShellRoot::None,
     [] {
         return systemFolder(QStandardPaths::GenericDataLocation, QStringLiteral("/applications"));
     }},
    {QCommonStartUp, ShellRoot::None,
     [] {
         return systemFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/autostart"));
     }},
    {QAppData, ShellRoot::None, [] { return configHome(); }},
    {QLocalAppData, ShellRoot::None, [] { return writable(QStandardPaths::GenericDataLocation); }},
    {QInternetCache, ShellRoot::None,
     [] { return writable(QStandardPaths::GenericCacheLocation); }},
    {QMyPictures, ShellRoot::None, [] { return writable(QStandardPaths::PicturesLocation); }},
    {QProfile, ShellRoot::None, [] { return QDir::homePath(); }},
}};

// Folders shared by all users.
const std::array<SpecialFolder, 5> kCommonFolders{{
    // The system's shared libraries stand for its system folder.
    {QSystem, ShellRoot::None, [] { return QLibraryInfo::path(QLibraryInfo::LibrariesPath); }},
    {QCommonAppData, ShellRoot::None,
     [] { return systemFolder(QStandardPaths::GenericDataLocation, QString()); }},
    {QProgramFiles, ShellRoot::None, [] { return QStringLiteral("/opt"); }},
    {QCommonProgramFiles, ShellRoot::None, [] { return QStringLiteral("/usr/lib"); }},
    {QCommonDocuments, ShellRoot::None, [] { return userDir("XDG_PUBLICSHARE_DIR"); }},
}};

// Null for a number in neither table, such as QFavorites or QUserDefinedPath; callers must test
// for it.
const SpecialFolder* find(int folder) {
    for (const SpecialFolder& f : kFolders) {
        if (f.id == folder)
            return &f;
    }
    for (const SpecialFolder& f : kCommonFolders) {
        if (f.id == folder)
            return &f;
    }
    return nullptr;
}

} // namespace

QString ShareRoot() {
    // The source's answer is cleaned on every read, whereas g_shareRoot was cleaned when it was
    // set.
    return g_shareRootSource ? cleanShareRoot(g_shareRootSource()) : g_shareRoot;
}

void SetShareRoot(const QString& path) {
    g_shareRoot = cleanShareRoot(path);
}

void SetShareRootSource(QString (*source)()) {
    g_shareRootSource = source;
}

QString SpecialFolderPlace(int folder) {
    const SpecialFolder* f = find(folder);
    // Empty both for an unknown number and for a virtual root without a path function.
    return f && f->path ? f->path() : QString();
}

QString SpecialFolderPathOf(int folder) {
    const QString path = SpecialFolderPlace(folder);
    // A plain file in the folder's place counts as missing too.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return QString();
    return QDir::cleanPath(path);
}

int NormalizeSpecialFolder(int folder) {
    const SpecialFolder* f = find(folder);
    // The root is tested first because most virtual roots have no path and would otherwise turn
    // into QDesktop. So QRecycleBin stays 10, while QFavorites, which is not listed, becomes 0.
    if (f && f->root != ShellRoot::None)
        return folder;
    return SpecialFolderPathOf(folder).isEmpty() ? QDesktop : folder;
}

ItemIdList SpecialFolderLocation(int folder) {
    const SpecialFolder* f = find(folder);
    if (f && f->root != ShellRoot::None)
        return ItemIdList(f->root);
    const QString path = SpecialFolderPathOf(folder);
    // QMyDocuments gives {Computer, "/home/a/Documents"} if that folder exists and the null list
    // if not. QDesktop does not get this far, as its root answers above.
    return path.isEmpty() ? ItemIdList() : ItemIdList(ShellRoot::Computer, path);
}

} // namespace shellpath
