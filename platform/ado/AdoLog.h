#pragma once

#include "platform/ado/ConnectionParams.h"

#include <QLoggingCategory>
#include <QString>

// The database layer's messages: "tallybook.ado". Warnings by default; see the
// README for QT_LOGGING_RULES.
Q_DECLARE_LOGGING_CATEGORY(lcAdo)
// Server sessions kept between connections: "tallybook.ado.pool".
Q_DECLARE_LOGGING_CATEGORY(lcAdoPool)

namespace ado {

// Where a connection goes, for messages: provider, file or server, database
// and user; never a password.
QString describeForLog(const ConnectionParams& params);

} // namespace ado
