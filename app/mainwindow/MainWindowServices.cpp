/*
 * Puts together the services the program itself runs with. DefaultMainWindowServices creates the
 * ports at once, while the functions it stores do their work only when called, so screen size,
 * time and watch roots are current at each call. It reads the program's arguments, so the
 * application object must exist first.
 */
#include "MainWindowServices.h"

#include "CardsCustomFieldPreload.h"
#include "DataDatabaseStartup.h"
#include "IeButtonPort.h"
#include "MenuSkinPort.h"
#include "PopMenusPort.h"
#include "QtSysTray.h"
#include "SearchWindowPort.h"
#include "ShellMenuPort.h"

#include "app/doccard/PendingOutlookItem.h"
#include "app/foundation/RegistrySettings.h"
#include "app/integration/ThunderbirdMail.h"
#include "app/integration/frmOutlookAttachments.h"
#include "controls/shellwatch/DesktopRoots.h"
#include "platform/core/AppError.h"
#include "platform/office/LibreOfficeWord.h"

#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

namespace {

QSize screenPixels() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a size of 1024 by 768 is assumed, so the callers never get an empty one.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// The links travel inside the program only: the tree takes the drop by its
// source, so the data names nothing a file manager would take.
void dragLinks(QWidget* source, const QPixmap& picture) {
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    // The format name alone marks the drag; its data is empty.
    data->setData(QStringLiteral("application/x-tallybook-links"), QByteArray());
    drag->setMimeData(data);
    if (!picture.isNull())
        drag->setPixmap(picture);
    // Blocks until the drop is over, which startLinkDrag promises its caller.
    drag->exec(Qt::MoveAction);
}

} // namespace

QStringList ShellWatchRoots() {
    const QString setting = RegGetSetting(QStringLiteral("WatchRoots")).toString();
    // A blank setting counts as none. Otherwise empty parts are dropped: "A;;B" gives two folders.
    if (setting.trimmed().isEmpty())
        return shellwatch::DefaultDesktopRoots();
    return setting.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

MainWindowServices DefaultMainWindowServices() {
    MainWindowServices s;
    s.database = std::make_unique<DataDatabaseStartup>();
    s.permits = std::make_unique<ProgramPermits>();
    s.users = std::make_unique<ProgramUsers>();
    s.login = std::make_unique<ProgramLogin>();
    s.customFields = std::make_unique<CardsCustomFieldPreload>();
    s.shellWatchRoots = ShellWatchRoots;
    s.menuSkin = std::make_unique<MenuSkinPort>();
    s.ieButton = std::make_unique<IeButtonPort>();
    s.searchWindow = std::make_unique<SearchWindowPort>();
    s.popMenus = std::make_unique<PopMenusPort>();
    s.startLinkDrag = dragLinks;
    s.newWord = [] { return std::make_unique<clsWord>(office::DefaultWordConnector()); };
    s.newOutlookHolder = [] {
        return std::make_unique<clsOutlookHolder>(ThunderbirdMailConnector());
    };
    // gActObject is read when the function is called, so it must be set to the mail item before
    // that.
    s.showOutlookAttachments = [] { (new frmOutlookAttachments(gActObject))->show(); };
    s.newShellMenu = [] { return std::make_unique<ShellMenuPort>(); };
    s.newSysTray = []() -> SysTray* { return new QtSysTray(); };
    QStringList args = QCoreApplication::arguments();
    // The first argument is the program itself.
    if (!args.isEmpty())
        args.removeFirst();
    s.commandLine = args.join(QLatin1Char(' '));
    s.screenWidthTwips = [] {
        return static_cast<int>(ui::TwipsFromPixels(screenPixels().width()));
    };
    s.screenHeightTwips = [] {
        return static_cast<int>(ui::TwipsFromPixels(screenPixels().height()));
    };
    s.now = [] { return QDateTime::currentDateTime(); };
    // Only asks the event loop to end; the call returns, and the code after it still runs.
    s.endProcess = [](int code) { QCoreApplication::exit(code); };
    return s;
}
