#pragma once

#include <QString>

namespace ado {

// Reads every field of every row of a query straight through the file
// engine's library, each text into a QString, and returns the number of
// fields read. A yardstick for what the layer adds on top.
long long rawFileScan(const QString& path, const QString& sql);

// The same through the server's client library: every field of every row
// of `sql` as a QString; -1 when the server cannot be reached or refuses it.
long long rawServerScan(const QString& host, const QString& port, const QString& user,
                        const QString& database, const QString& sql);

} // namespace ado
