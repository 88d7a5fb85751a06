/*
 * Sets up the layer's two log categories and turns connection parameters into one line of
 * key=value text for messages, leaving out both password fields.
 */
#include "AdoLog.h"

Q_LOGGING_CATEGORY(lcAdo, "tallybook.ado", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAdoPool, "tallybook.ado.pool", QtWarningMsg)

namespace ado {

QString describeForLog(const ConnectionParams& params) {
    // The provider is written even when empty; the other parts appear only when set.
    QStringList parts{QStringLiteral("provider=") + params.provider};
    if (!params.dataSource.isEmpty())
        parts << QStringLiteral("file=") + params.dataSource;
    if (!params.server.isEmpty())
        parts << QStringLiteral("server=") + params.server;
    if (!params.port.isEmpty())
        parts << QStringLiteral("port=") + params.port;
    if (!params.database.isEmpty())
        parts << QStringLiteral("database=") + params.database;
    if (!params.user.isEmpty())
        parts << QStringLiteral("user=") + params.user;
    return parts.join(QLatin1Char(' '));
}

} // namespace ado
