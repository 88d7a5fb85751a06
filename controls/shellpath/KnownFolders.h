#pragma once

#include "ItemIdList.h"

#include <QString>

namespace shellpath {

// The special folders a browse can start at or a caller can ask for, with
// the shell's folder numbers, and QUserDefinedPath for a root given as a path.
enum QSpecialFolderConstants : int {
    QDesktop = 0,
    QInternet = 1,
    QPrograms = 2,
    QControlPanel = 3,
    QPrinters = 4,
    QMyDocuments = 5,
    QFavorites = 6,
    QStartUp = 7,
    QRecent = 8,
    QSendTo = 9,
    QRecycleBin = 10,
    QStartMenu = 11,
    QMyMusic = 13,
    QMyVideo = 14,
    QDesktopDir = 16,
    QDrives = 17,
    QNetwork = 18,
    QNetHood = 19,
    QFonts = 20,
    QTemplates = 21,
    QCommonStartMenu = 22,
    QCommonPrograms = 23,
    QCommonStartUp = 24,
    QCommonDesktopDir = 25,
    QAppData = 26,
    QPrintHood = 27,
    QLocalAppData = 28,
    QAltStartUp = 29,
    QCommonAltStartUp = 30,
    QCommonFavorites = 31,
    QInternetCache = 32,
    QCookies = 33,
    QHistory = 34,
    QCommonAppData = 35,
    QWindows = 36,
    QSystem = 37,
    QProgramFiles = 38,
    QMyPictures = 39,
    QProfile = 40,
    QCommonProgramFiles = 43,
    QCommonTemplates = 45,
    QCommonDocuments = 46,
    QCommonAdminTools = 47,
    QAdminTools = 48,
    QUserDefinedPath = 10000,
};

// The folder's path on this desktop (XDG user folders and base folders);
// "" when the number names no folder, the folder has no file-system path
// here, or it does not exist.
QString SpecialFolderPathOf(int folder);
// The same folder whether it exists or not (where it would be made).
QString SpecialFolderPlace(int folder);

// The virtual roots (desktop, internet, control panel, printers, trash,
// computer, network) stay; any other number stays when it has a path, else
// becomes QDesktop.
int NormalizeSpecialFolder(int folder);

// The item of a special folder: a virtual root, or the folder's path reached
// through the computer; the null list when it has neither.
ItemIdList SpecialFolderLocation(int folder);

// The folder that other computers' shares are reached under ("/net" unless
// set). The program sets it from its settings, or names where to read it.
QString ShareRoot();
void SetShareRoot(const QString& path);
// Read at every use while set, so that a changed setting counts at once;
// null goes back to the value SetShareRoot gave.
void SetShareRootSource(QString (*source)());

} // namespace shellpath
