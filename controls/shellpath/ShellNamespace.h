#pragma once

#include "ItemIdList.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <cstdint>

// What the namespace tells of its items: names, attribute bits, types,
// icons, parents and children.
namespace shellpath {

// Attribute bits of an item, with the shell's numbers.
enum QAttributeConstants : uint32_t {
    SFGAO_CANCOPY = 0x1,
    SFGAO_CANMOVE = 0x2,
    SFGAO_CANLINK = 0x4,
    SFGAO_CANRENAME = 0x10,
    SFGAO_CANDELETE = 0x20,
    SFGAO_HASPROPSHEET = 0x40,
    SFGAO_DROPTARGET = 0x100,
    SFGAO_CAPABILITYMASK = 0x177,
    SFGAO_LINK = 0x10000,
    SFGAO_SHARE = 0x20000,
    SFGAO_READONLY = 0x40000,
    SFGAO_GHOSTED = 0x80000,
    SFGAO_DISPLAYATTRMASK = 0xF0000,
    SFGAO_FILESYSANCESTOR = 0x10000000,
    SFGAO_FOLDER = 0x20000000,
    SFGAO_FILESYSTEM = 0x40000000,
    SFGAO_HASSUBFOLDER = 0x80000000,
    SFGAO_CONTENTSMASK = 0x80000000,
    SFGAO_VALIDATE = 0x01000000,
    SFGAO_REMOVABLE = 0x02000000,
    SFGAO_COMPRESSED = 0x04000000,
};

// The kind of program a file is, from its header.
enum QExeTypeConstants : int {
    QNotExeType = 0,
    QWin16Type = 0x454E, // "NE"
    QWin32Type = 0x4550, // "PE"
    QDosType = 0x5A4D,   // "MZ"
};

// How much of a folder ChildrenOf lists.
struct ChildOptions {
    bool includeFiles = false;
    bool includeHidden = false;
};

// The name an item shows: "Desktop", "Computer" ... for the virtual roots,
// "Home" and "File System" for those two folders, else the file name.
QString DisplayNameOf(const ItemIdList& item);
// The attribute bits (SFGAO_*); 0 for the null list and a missing path.
int32_t AttributesOf(const ItemIdList& item);
// The type's name: the MIME comment for a file or folder, "System Folder"
// for a virtual root.
QString TypeNameOf(const ItemIdList& item);
// The program kind of the file at path (Windows program headers); 0 for
// folders, other files and what cannot be read.
int ExeTypeOf(const QString& path);
// The desktop's icon for the item.
QIcon IconOf(const ItemIdList& item);

// The item's folder; the null list for the desktop and the null list.
ItemIdList ParentOf(const ItemIdList& item);
// The items in a folder or virtual root, folders first, each group by name.
// An unreadable or missing folder has none. Links are listed as what they
// point to; broken or looping links only with the files.
QList<ItemIdList> ChildrenOf(const ItemIdList& item, const ChildOptions& options = {});
// True when parent reaches item by going down (or is the item).
bool Contains(const ItemIdList& parent, const ItemIdList& item);

} // namespace shellpath
