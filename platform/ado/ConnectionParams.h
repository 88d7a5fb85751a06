#pragma once

#include <QString>

namespace ado {

// Which engine a provider name selects.
enum class EngineKind {
    None,   // not (yet) connected
    File,   // the embedded database file (the Jet provider names)
    Server, // the shared server database ("SQLOLEDB", "MSDASQL")
};

// What a connection is opened with: the provider name and the values of the
// connection string, already taken apart.
struct ConnectionParams {
    QString provider;     // "Microsoft.Jet.OLEDB.4.0", "SQLOLEDB", ...
    QString dataSource;   // database file path ("Data Source")
    QString filePassword; // "Jet OLEDB:Database Password" (the file engine has none)
    QString server;       // host name, address or socket folder ("server")
    QString port;         // "port", or a ",port" after the server name
    QString database;     // "database" / "Initial Catalog"
    QString user;         // "uid" / "User ID"
    QString password;     // "pwd" / "Password"

    // Reads "key=value;key=value" (keys in any letter case, values optionally
    // in braces or quotes) into the fields above.
    static ConnectionParams parse(const QString& provider, const QString& connectionString);

    // The engine the provider name selects; None for a name no engine serves.
    static EngineKind engineFor(const QString& provider);
};

} // namespace ado
