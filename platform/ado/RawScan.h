#pragma once

#include <QString>

namespace ado {

// Reads every field of every row of a query straight through the file
// engine's library, each text into a QString, and returns the number of
// fields read. A yardstick for what the layer adds on top.
long long rawFileScan(const QString& path, const QString& sql);

} // namespace ado
