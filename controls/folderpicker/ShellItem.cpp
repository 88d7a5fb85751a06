/*
 * Turns one namespace id into the full set of values a ShellItem hands out, written through its
 * setters.
 */
#include "ShellItem.h"

#include "controls/shellpath/ShellPath.h"

void FillShellItem(ShellItem& item, const shellpath::ItemIdList& pidl) {
    const QString fullPath = shellpath::ShellPathFromPidl(pidl);
    const QIcon icon = shellpath::IconOf(pidl);
    item.SetItemPidl(pidl);
    item.SetItemDisplayName(shellpath::DisplayNameOf(pidl));
    item.SetItemFullPath(fullPath);
    item.SetItemAttributes(shellpath::AttributesOf(pidl));
    item.SetItemDescription(shellpath::TypeNameOf(pidl));
    // A virtual item gets 0 without its path being examined.
    item.SetItemExeType(pidl.isVirtual() ? 0 : shellpath::ExeTypeOf(fullPath));
    item.SetItemSmallIcon(shellpath::IconHandleToPicture(icon, 16));
    item.SetItemLargeIcon(shellpath::IconHandleToPicture(icon, 32));
}
