#pragma once

#include "IDatabaseStartup.h"
#include "SubsystemPorts.h"
#include "SysTray.h"
#include "UsersPort.h"

#include "app/integration/clsOutlookHolder.h"
#include "app/integration/clsWord.h"

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// Everything the main window reaches outside itself during start-up, in the
// tray and at shutdown. The program uses DefaultMainWindowServices(); tests
// replace what cannot run here.
struct MainWindowServices {
    std::unique_ptr<IDatabaseStartup> database;
    std::unique_ptr<IC_Permits> permits;
    std::unique_ptr<IC_Users> users;
    std::unique_ptr<IF_LoginR> login;
    std::unique_ptr<ICustomFieldPreload> customFields;
    // The folders the shell watcher watches for the desktop.
    std::function<QStringList()> shellWatchRoots;
    std::unique_ptr<IctlMenuSkin> menuSkin;
    std::unique_ptr<IIeButtonReceiver> ieButton;
    std::unique_ptr<IF_LinkFind> searchWindow;
    std::unique_ptr<IF_PopMenus> popMenus;
    std::function<std::unique_ptr<clsWord>()> newWord;
    // The holder of the mail-window buttons, on the mail program's objects.
    std::function<std::unique_ptr<clsOutlookHolder>()> newOutlookHolder;
    std::function<std::unique_ptr<IcShellMenu>()> newShellMenu;
    // Owned by the window once it is created.
    std::function<SysTray*()> newSysTray;
    // The arguments after the program's name, joined by blanks.
    QString commandLine;
    // Screen size in twips.
    std::function<int()> screenWidthTwips;
    std::function<int()> screenHeightTwips;
    // Drags the selected links out of the list with that picture; returns
    // when the drop is over. The program runs a real drag; a session
    // without a pointer (a test) records it.
    std::function<void(QWidget* source, const QPixmap& picture)> startLinkDrag;
    // Shows the attachment list of the mail item in gActObject, modeless.
    std::function<void()> showOutlookAttachments;
    // The current local time (the intake's filters and the recent paths).
    std::function<QDateTime()> now;
    // Ends the process with a code (the event loop's exit in the program).
    std::function<void(int)> endProcess;
};

MainWindowServices DefaultMainWindowServices();
// The setting "WatchRoots" (folders separated by ";"), else the home and the
// drives.
QStringList ShellWatchRoots();
