#pragma once

#include "C_linkItem.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class lvPwCtl;

// Copies links to the desktop clipboard as a list of files, the way file
// managers copy files, and reads such a list back. The clipboard carries only
// the files; the names the links had are remembered here as shade items and
// given back to the files that come back.
class C_Clipboard {
public:
    // The links last put on the clipboard: the row text and the path exactly
    // as it went out.
    std::vector<C_linkItem> ShadeItems;
    // The files last read from the clipboard, each with the name of the
    // matching shade item or an empty name.
    std::vector<C_linkItem> ClipbItems;

    void AddShadeItem(const C_linkItem& item);
    void ClearShadeItems();
    // Items count from 1; an index outside 1 to the count gives "".
    QString ShadeItemPath(int index) const;
    QString ShadeItemName(int index) const;
    // The name of the last shade item with exactly this path; "" when none.
    QString ShadeNameByPath(const QString& path) const;

    void ClearClipboardItems();
    QString ClipbItemPath(int index) const;
    QString ClipbItemName(int index) const;

    static QString GetNullCharSpace(int n);

    // Puts the files of the selected rows on the clipboard (rows whose file
    // does not exist are left out) and remembers each as a shade item. A
    // local path of a link stored on another computer goes out in its share
    // form. The window is the one that asks; the desktop clipboard needs none.
    void CopyFiles(WId hWnd, lvPwCtl& list, int16_t pathColumn, int16_t machineColumn);
    // The number of local files in the clipboard's file list; 0 when it
    // holds none.
    int32_t CountWinClipboard(WId hWnd) const;
    // Reads the clipboard's file list into ClipbItems; without a file list on
    // the clipboard ClipbItems keeps what it holds.
    void LoadClipboardItems(WId hWnd);
    // True while the clipboard still holds what the last CopyFiles put
    // there; once anything else was copied, the remembered copy (its names,
    // its source folder) no longer applies.
    bool HoldsOwnCopy() const;

private:
    // Marks the data of one copy, so that a later copy elsewhere shows.
    QByteArray m_copyMark;

    static QString pathAt(const std::vector<C_linkItem>& items, int index);
    static QString nameAt(const std::vector<C_linkItem>& items, int index);
};
