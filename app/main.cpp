#include "app/data/ServerInstallCommand.h"
#include "app/integration/BrowserHostCommand.h"
#include "app/integration/ThunderbirdMail.h"
#include "app/integration/WordPipeCommand.h"
#include "app/mainwindow/F_MAIN.h"
#include "app/mainwindow/SessionEndWatcher.h"
#include "app/widgets/PopupMenuAccessible.h"
#include "controls/msghook/HookApplication.h"
#include "platform/core/HeapPolicy.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    heap::StartWithLargePages(argv);
    heap::ReturnLargeBlocksWhenFreed();
    heap::KeepFreedTopForReuse();
    // Preparing a server database needs no window.
    if (IsServerInstallCommand(argc, argv))
        return ServerInstallCommandMain(argc, argv);
    if (IsRegisterBrowserHostCommand(argc, argv))
        return RegisterBrowserHostMain(argc, argv);
    if (IsWordPipeCommand(argc, argv))
        return WordPipeMain(argc, argv);
    // The application object is where thread hooks see every delivery.
    msghook::HookApplication app(argc, argv);
    PopupMenuAccessible::Install();
    QApplication::setApplicationName(QStringLiteral("Tallybook"));
    // Closing the window only hides it; the program ends by its own road.
    QApplication::setQuitOnLastWindowClosed(false);

    // The start-up reads the mail program's level before it decides on the
    // mail-window buttons.
    InstallThunderbirdVersionSource();
    F_MAIN window(DefaultMainWindowServices());
    SessionEndWatcher sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndWatcher::SessionEnding, &window, &F_MAIN::EndSession);
    // Ended from outside (the session's end, Ctrl+C) while the start-up
    // waited on a box: that is no refusal.
    bool endedFromOutside = false;
    QObject::connect(&sessionEnd, &SessionEndWatcher::SessionEnding,
                     [&endedFromOutside] { endedFromOutside = true; });
    window.Form_Load();
    // A start refused (already running, no database, no login) says so to
    // whoever started it.
    if (window.startupEnded())
        return endedFromOutside ? 0 : 1;
    if (window.unloaded())
        return 0;
    return QApplication::exec();
}
