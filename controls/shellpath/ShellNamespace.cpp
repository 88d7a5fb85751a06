/*
 * Answers what a shell browser asks about an item: its name, attributes, type, icon, parent,
 * children and whether it lies within another. Virtual items are answered from kRoots and from
 * switches over the root, items with a path from the file system. Children carry on the root they
 * were reached by, and ParentOf uses that root to decide where the climb leaves the file system,
 * so the two must agree on what sits directly below each root. Entries directly under the share
 * root count as computers and are recognised by their path alone, to avoid waiting for the
 * network.
 */
#include "ShellNamespace.h"

#include "KnownFolders.h"
#include "ShellPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStorageInfo>
#include <QtEndian>

#include <array>

namespace shellpath {

namespace {

struct VirtualRoot {
    ShellRoot root;
    const char* name;
    QAbstractFileIconProvider::IconType icon;
};

constexpr std::array<VirtualRoot, 7> kRoots{{
    {ShellRoot::Desktop, "Desktop", QAbstractFileIconProvider::Desktop},
    {ShellRoot::Internet, "Internet", QAbstractFileIconProvider::Network},
    {ShellRoot::ControlPanel, "Settings", QAbstractFileIconProvider::Folder},
    {ShellRoot::Printers, "Printers", QAbstractFileIconProvider::Folder},
    {ShellRoot::RecycleBin, "Trash", QAbstractFileIconProvider::Trashcan},
    {ShellRoot::Computer, "Computer", QAbstractFileIconProvider::Computer},
    {ShellRoot::Network, "Network", QAbstractFileIconProvider::Network},
}};

// Null only for ShellRoot::None. DisplayNameOf and IconOf use the result unchecked, so every other
// root needs its row in kRoots.
const VirtualRoot* rootOf(ShellRoot root) {
    for (const VirtualRoot& r : kRoots) {
        if (r.root == root)
            return &r;
    }
    return nullptr;
}

// Where removable and other mounted volumes appear.
constexpr std::array<const char*, 3> kMountFolders{{"/media/", "/mnt/", "/run/media/"}};

QStringList mountedVolumes() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // The place first: asking an unrelated network mount whether it is
        // ready can wait on the network.
        const QString root = volume.rootPath();
        for (const char* folder : kMountFolders) {
            if (root.startsWith(QLatin1String(folder)) && volume.isValid() && volume.isReady() &&
                QFileInfo(root).isDir()) {
                roots << root;
                // One matching folder is enough; going on could list the volume twice.
                break;
            }
        }
    }
    roots.sort();
    return roots;
}

bool isUnder(const QString& path, const QString& folder) {
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The general test below would look for "//" here and miss ordinary paths.
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The added slash keeps siblings apart: "/home/ab" is not under "/home/a", but "/home/a/b" is.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString desktopFolder() {
    const QString desktop = SpecialFolderPathOf(QDesktopDir);
    // Qt can give the home folder as the desktop location. Home is already a child of the virtual
    // desktop, so its contents are not listed beside it as well.
    return desktop == QDir::homePath() ? QString() : desktop;
}

// Stops at the first hit instead of reading the whole folder. Hidden folders are not counted.
bool hasSubFolder(const QString& path) {
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot);
    return it.hasNext();
}

QList<ItemIdList> folderEntries(ShellRoot root, const QString& path, const ChildOptions& options) {
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    // QDir::System brings in what QDir::Files leaves out, such as broken symbolic links, sockets
    // and FIFOs.
    if (options.includeFiles)
        filters |= QDir::Files | QDir::System;
    if (options.includeHidden)
        filters |= QDir::Hidden;
    const QDir dir(path, QString(), QDir::DirsFirst | QDir::Name | QDir::IgnoreCase, filters);
    QList<ItemIdList> items;
    for (const QFileInfo& entry : dir.entryInfoList())
        items << ItemIdList(root, QDir::cleanPath(entry.absoluteFilePath()));
    return items;
}

QFileIconProvider& iconProvider() {
    static QFileIconProvider provider;
    return provider;
}

} // namespace

QString DisplayNameOf(const ItemIdList& item) {
    if (item.isNull())
        return QString();
    if (item.isVirtual())
        return QString::fromLatin1(rootOf(item.root())->name);
    if (item.path() == QDir::homePath())
        return QStringLiteral("Home");
    // fileName() is empty for "/", so it needs a name of its own.
    if (item.path() == QLatin1String("/"))
        return QStringLiteral("File System");
    return QFileInfo(item.path()).fileName();
}

int32_t AttributesOf(const ItemIdList& item) {
    if (item.isNull())
        return 0;
    // Collected unsigned and cast at the return; a flag in the top bit makes the result negative,
    // so test it with a mask and not by its sign.
    uint32_t bits = 0;
    if (item.isVirtual()) {
        bits = SFGAO_FOLDER;
        switch (item.root()) {
        case ShellRoot::Desktop:
        case ShellRoot::Computer:
            bits |= SFGAO_FILESYSANCESTOR;
            if (!ChildrenOf(item).isEmpty())
                bits |= SFGAO_HASSUBFOLDER;
            break;
        case ShellRoot::Network:
            // Listing the share root could wake every computer under it.
            bits |= SFGAO_FILESYSANCESTOR;
            if (QFileInfo(ShareRoot()).isDir())
                bits |= SFGAO_HASSUBFOLDER;
            break;
        case ShellRoot::RecycleBin:
            bits |= SFGAO_DROPTARGET;
            break;
        default:
            break;
        }
        return static_cast<int32_t>(bits);
    }
    // Another computer is taken as a folder with folders, without reaching it.
    if (item.root() == ShellRoot::Network && QFileInfo(item.path()).path() == ShareRoot())
        return static_cast<int32_t>(SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR |
                                    SFGAO_HASSUBFOLDER);
    const QFileInfo fi(item.path());
    // exists() follows a link, so a link with a missing target needs the second test to keep its
    // attributes.
    if (!fi.exists() && !fi.isSymLink())
        return 0;
    bits = SFGAO_FILESYSTEM | SFGAO_CANLINK | SFGAO_HASPROPSHEET;
    if (fi.isReadable())
        bits |= SFGAO_CANCOPY;
    // On Unix, renaming or deleting an entry takes write permission on the folder holding it, not
    // on the entry. "/" is left out because it is its own parent.
    if (QFileInfo(fi.absolutePath()).isWritable() && item.path() != QLatin1String("/"))
        bits |= SFGAO_CANMOVE | SFGAO_CANRENAME | SFGAO_CANDELETE;
    if (fi.isSymLink())
        bits |= SFGAO_LINK;
    if (!fi.isWritable())
        bits |= SFGAO_READONLY;
    if (fi.isHidden())
        bits |= SFGAO_GHOSTED;
    if (fi.isDir()) {
        bits |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
        if (fi.isWritable())
            bits |= SFGAO_DROPTARGET;
        if (hasSubFolder(item.path()))
            bits |= SFGAO_HASSUBFOLDER;
    }
    return static_cast<int32_t>(bits);
}

QString TypeNameOf(const ItemIdList& item) {
    if (item.isNull())
        return QString();
    if (item.isVirtual())
        return QStringLiteral("System Folder");
    const QFileInfo fi(item.path());
    // A link with a missing target ends here with no type, although AttributesOf still reports it.
    if (!fi.exists())
        return QString();
    const QMimeDatabase mimes;
    const QMimeType type = fi.isDir() ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                      : mimes.mimeTypeForFile(fi);
    return type.comment();
}

int ExeTypeOf(const QString& path) {
    // Tested before opening, as opening a FIFO for reading could block.
    if (!QFileInfo(path).isFile())
        return QNotExeType;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QNotExeType;
    const QByteArray head = file.read(64);
    if (!head.startsWith("MZ"))
        return QNotExeType;
    // The offset read below fills bytes 60 to 63, so it takes all 64 bytes of the header.
    if (head.size() < 64)
        return QDosType;
    // The offset of the newer header sits at 0x3C.
    const quint32 offset = qFromLittleEndian<quint32>(head.constData() + 0x3C);
    // An offset below 64 would point back into the first header. The bytes 80 00 00 00 give 128,
    // and the two letters there tell the type.
    if (offset < 64 || !file.seek(offset))
        return QDosType;
    const QByteArray sign = file.read(2);
    if (sign == "PE")
        return QWin32Type;
    if (sign == "NE")
        return QWin16Type;
    return QDosType;
}

QIcon IconOf(const ItemIdList& item) {
    if (item.isNull())
        return QIcon();
    if (item.isVirtual())
        return iconProvider().icon(rootOf(item.root())->icon);
    // path() only cuts the text, "/net/host" to "/net", so a remote computer gets its icon without
    // being contacted.
    if (item.root() == ShellRoot::Network && QFileInfo(item.path()).path() == ShareRoot())
        return iconProvider().icon(QAbstractFileIconProvider::Computer);
    if (item.root() == ShellRoot::Computer && mountedVolumes().contains(item.path()))
        return iconProvider().icon(QAbstractFileIconProvider::Drive);
    return iconProvider().icon(QFileInfo(item.path()));
}

ItemIdList ParentOf(const ItemIdList& item) {
    // The virtual desktop is the top of the tree; the null list tells a caller climbing upwards to
    // stop.
    if (item.isNull() || item == ItemIdList(ShellRoot::Desktop))
        return ItemIdList();
    if (item.isVirtual())
        return ItemIdList(ShellRoot::Desktop);
    const QString& path = item.path();
    const QString parentPath = QFileInfo(path).path();
    // Set when the next step up is the virtual root rather than a folder. {Computer, "/home"} goes
    // to {Computer, "/"}, then {Computer}, then {Desktop}; a mounted volume goes straight to
    // {Computer}.
    bool top = path == QLatin1String("/");
    switch (item.root()) {
    case ShellRoot::Desktop:
        // Matches what ChildrenOf puts on the desktop: the home folder and the entries of the
        // desktop folder. An empty desktopFolder() equals no parent of an absolute path.
        top = top || path == QDir::homePath() || parentPath == desktopFolder();
        break;
    case ShellRoot::Computer:
        top = top || mountedVolumes().contains(path);
        break;
    case ShellRoot::Network:
        top = top || parentPath == ShareRoot();
        break;
    default:
        break;
    }
    return top ? ItemIdList(item.root()) : ItemIdList(item.root(), parentPath);
}

QList<ItemIdList> ChildrenOf(const ItemIdList& item, const ChildOptions& options) {
    QList<ItemIdList> children;
    if (item.isNull())
        return children;
    if (!item.isVirtual())
        return folderEntries(item.root(), item.path(), options);
    switch (item.root()) {
    case ShellRoot::Desktop: {
        if (QFileInfo(QDir::homePath()).isDir())
            children << ItemIdList(ShellRoot::Desktop, QDir::cleanPath(QDir::homePath()));
        children << ItemIdList(ShellRoot::Computer) << ItemIdList(ShellRoot::Network)
                 << ItemIdList(ShellRoot::RecycleBin);
        const QString desktop = desktopFolder();
        if (!desktop.isEmpty())
            children << folderEntries(ShellRoot::Desktop, desktop, options);
        break;
    }
    case ShellRoot::Computer:
        children << ItemIdList(ShellRoot::Computer, QStringLiteral("/"));
        // Volumes are listed beside "/" although they can also be reached through it; ParentOf
        // leads back here from either.
        for (const QString& volume : mountedVolumes())
            children << ItemIdList(ShellRoot::Computer, volume);
        break;
    case ShellRoot::Network:
        // The caller's options are not passed on: entries of the share root are listed with the
        // default ones.
        if (QFileInfo(ShareRoot()).isDir())
            children << folderEntries(ShellRoot::Network, ShareRoot(), ChildOptions{});
        break;
    default:
        break;
    }
    return children;
}

bool Contains(const ItemIdList& parent, const ItemIdList& item) {
    if (parent.isNull() || item.isNull())
        return false;
    if (parent == item)
        return true;
    // Compares paths alone, whatever the roots: {Desktop, "/home/a"} contains {Computer,
    // "/home/a/b"}. A virtual item has an empty path and is in no folder.
    if (!parent.isVirtual())
        return isUnder(item.path(), parent.path());
    switch (parent.root()) {
    case ShellRoot::Desktop:
        return true;
    case ShellRoot::Computer:
        // Any item with a path counts, including one reached through the desktop or the network.
        return !item.path().isEmpty();
    case ShellRoot::Network:
        return isUnder(item.path(), ShareRoot());
    default:
        return false;
    }
}

} // namespace shellpath
