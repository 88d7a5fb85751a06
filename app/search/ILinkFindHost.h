#pragma once

#include "platform/core/Variant.h"

#include <QString>

class QPoint;
class TreeCtl;
class lvPwCtl;

// What the search window needs of the main window, which owns the folder
// tree the chooser copies, the link list a result goes to and the clipboard.
class ILinkFindHost {
public:
    virtual ~ILinkFindHost() = default;
    // The main folder tree; null when there is none.
    virtual TreeCtl* MainFolderTree() = 0;
    // Shows the main window (maximised when it was minimised), selects the
    // folder and lists its links, then selects every row of that name.
    virtual void GoToLink(const Variant& folderId, const QString& name) = 0;
    // Puts the files of the list's selected rows on the clipboard, as the
    // link list's Copy does.
    virtual void CopyLinks(lvPwCtl& list) = 0;
    // Links were deleted: the main list shows its folder again.
    virtual void LinksDeleted() = 0;
    // Pops a menu of the main window's pop-up menu form up at a point of the
    // screen.
    virtual void PopupMenu(const QString& menuName, const QPoint& globalPos) = 0;
};
