/*
 * Holds the connection state that the data code shares: the settings, the descriptors and the kind
 * of the database. InitConnectionConstants has DatabaseSession::Renew fill the settings and
 * descriptors, after which ConnectActive opens connections on the active descriptor.
 * ConnectByProvider chooses between a server and a file connect and records the kind once one
 * succeeds.
 */
#include "ConnectionGlobals.h"

#include "DatabaseSession.h"
#include "clsConnect.h"

#include "platform/core/GlobalsReset.h"

QVector<QString> gProviderNames;
QString gDbPath;
QString gOleDbProvider;
QString gSqlServerName;
QString gSqlDatabaseName;
QString gSqlUserName;
QString gSqlUserPwd;
int16_t gDbKind = 0;
std::shared_ptr<clsConnectPlug> gSqlPlug;
std::shared_ptr<clsConnectPlug> gJetPlug;
std::shared_ptr<clsConnectPlug> gActivePlug;

namespace {
const char* const kProviderNames[] = {
    "",
    "Microsoft Jet 4.0 OLE DB Provider",
    "Microsoft Jet 3.51 OLE DB Provider",
    "Microsoft.Jet.OLEDB.3.51",
    "Microsoft.Jet.OLEDB.4.0",
    "SQLOLEDB",
    "",
};
} // namespace

void FillProviderList() {
    // Without this a second call would append seven more names behind the empty entry that ends
    // the list.
    gProviderNames.clear();
    for (const char* name : kProviderNames)
        gProviderNames.push_back(QString::fromLatin1(name));
}

bool IsSqlProvider(const QString& providerName) {
    const QString upper = providerName.toUpper();
    return upper == QLatin1String("MSDASQL") || upper == QLatin1String("SQLOLEDB");
}

Variant ConnectByProvider(const QString& provider, const std::function<bool()>& serverConnect,
                          const std::function<bool()>& fileConnect) {
    // The argument picks the callback, but the kind comes from gOleDbProvider: a successful
    // SQLOLEDB connect while a Jet provider is configured records 1, not 2.
    const bool server = IsSqlProvider(provider);
    if (!(server ? serverConnect() : fileConnect()))
        return Variant();
    // The session's kind: a connection tried elsewhere (a test in Options)
    // leaves it as it is.
    gDbKind = IsSqlProvider(gOleDbProvider) ? 2 : 1;
    return Variant(true);
}

QString ServerConnectionString(const QString& driver, const QString& server,
                               const QString& database) {
    return QStringLiteral("driver=") + driver + QStringLiteral(";server=") + server +
           QStringLiteral(";database=") + database;
}

void InitConnectionConstants() {
    DatabaseSession::Renew(DatabaseSession::Stored());
}

void ResetConnectionGlobals() {
    gProviderNames.clear();
    gDbPath.clear();
    gOleDbProvider.clear();
    gSqlServerName.clear();
    gSqlDatabaseName.clear();
    gSqlUserName.clear();
    gSqlUserPwd.clear();
    gDbKind = 0;
    // This drops only the globals' own references; a descriptor still shared elsewhere lives on
    // there.
    gSqlPlug.reset();
    gJetPlug.reset();
    gActivePlug.reset();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetConnectionGlobals);

void ConnectActive(clsConnect& cn) {
    // A descriptor made here has default fields and stays in gActivePlug, so later calls share it
    // until a renewal or a reset.
    if (!gActivePlug)
        gActivePlug = std::make_shared<clsConnectPlug>();
    cn.Connect(*gActivePlug);
}
