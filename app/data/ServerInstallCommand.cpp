#include "ServerInstallCommand.h"

#include "ConnectionGlobals.h"
#include "Installation.h"

#include "app/foundation/LangTable.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QTextStream>

#include <array>
#include <cstdio>
#include <memory>

const QString kInstallServerDatabaseOption = QStringLiteral("--install-server-database");

namespace {

const char* const kUsage =
    "Usage: tallybook --install-server-database [--server HOST[,PORT]] [--database NAME] "
    "[--user NAME] [--password-stdin]";

// The settings the command works with, and the option that sets each.
struct Settings {
    QString server;
    QString database;
    QString user;
    QString password;
    bool passwordGiven = false;
};

struct ValueOption {
    const char* name;
    QString Settings::*field;
};

const std::array kValueOptions{
    ValueOption{"--server", &Settings::server},
    ValueOption{"--database", &Settings::database},
    ValueOption{"--user", &Settings::user},
};

int usage(const QString& problem) {
    MsgBox(problem + QLatin1Char('\n') + QString::fromLatin1(kUsage), vbExclamation);
    return 2;
}

// Boxes become lines on the error output; a box that offers a choice is
// answered with its way out, since nobody is there to choose.
class ConsolePresenter : public ui::Presenter {
public:
    int showMessage(const ui::MessageRequest& request) override {
        QTextStream(stderr) << request.text << Qt::endl;
        switch (request.buttons()) {
        case vbOKOnly:
            return vbOK;
        case vbAbortRetryIgnore:
            return vbAbort;
        case vbYesNo:
            return vbNo;
        default:
            return vbCancel;
        }
    }
    QString showInput(const ui::InputRequest&) override { return QString(); }
};

bool logNeverSet() {
    const Variant raw = RegGetLogLocation();
    return raw.isBoolean() && !raw.toBool();
}

QString readLineFromStdin() {
    QTextStream in(stdin);
    return in.readLine();
}

} // namespace

bool IsServerInstallCommand(int argc, char* argv[]) {
    return argc > 1 && QString::fromLocal8Bit(argv[1]) == kInstallServerDatabaseOption;
}

int RunServerInstallCommand(const QStringList& arguments,
                            const std::function<QString()>& readPassword) {
    if (arguments.value(0) != kInstallServerDatabaseOption)
        return usage(QStringLiteral("The command starts with ") + kInstallServerDatabaseOption);
    Settings s{RegGetServerName(), RegGetSqlDbName(), RegGetSqlUserName(), QString()};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--password-stdin")) {
            s.passwordGiven = true;
            continue;
        }
        bool known = false;
        for (const ValueOption& o : kValueOptions) {
            if (arg != QLatin1String(o.name))
                continue;
            if (i + 1 >= arguments.size())
                return usage(arg + QStringLiteral(" needs a value"));
            s.*(o.field) = arguments[++i];
            known = true;
        }
        if (!known)
            return usage(QStringLiteral("Unknown argument ") + arg);
    }
    if (s.server.trimmed().isEmpty())
        return usage(QStringLiteral("No database server: give --server or store one in the "
                                    "connection settings"));
    if (s.passwordGiven)
        s.password = readPassword();
    // The stored password goes only to the server and user it was stored for.
    else if (s.server == RegGetServerName() && s.user == RegGetSqlUserName())
        s.password = RegGetSqlParam();

    // A site that names a server provider already keeps it.
    const QString stored = RegGetOleDbProvider();
    gOleDbProvider = IsSqlProvider(stored) ? stored : QStringLiteral("SQLOLEDB");
    gSqlServerName = s.server;
    gSqlDatabaseName = s.database;
    gSqlUserName = s.user;
    gSqlUserPwd = s.password;
    if (!InstallServerDatabase())
        return 1;

    bool saved =
        RegSetServerName(s.server) && RegSetSqlDbName(s.database) && RegSetSqlUserName(s.user);
    // A home never started on its file database has no "Log", which on a server
    // only switches the log on. It gets what a file site's first start gives,
    // still a file path should the site go back to the file; a "Log" the user
    // stored, empty too, stays.
    if (saved && logNeverSet())
        saved = RegSetLogLocation(DefaultLogDatabasePath());
    if (saved && s.passwordGiven)
        saved = RegSetSqlParam(s.password);
    // The provider last: until it names the server the site stays on its file
    // database, whatever other setting could not be written.
    if (!saved || !RegSetOleDbProvider(gOleDbProvider))
        return 1;
    MsgBox(QStringLiteral("The database \"") + s.database + QStringLiteral("\" on ") + s.server +
               QStringLiteral(" is ready; the program now uses it."),
           vbInformation);
    return 0;
}

int ServerInstallCommandMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallybook"));
    ui::setPresenter(std::make_unique<ConsolePresenter>());
    LOAD_DEFALT();
    return RunServerInstallCommand(QCoreApplication::arguments().mid(1), readLineFromStdin);
}
