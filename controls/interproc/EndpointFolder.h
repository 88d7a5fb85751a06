#pragma once

#include <QString>
#include <QStringList>

namespace interproc {

// The folder of the messenger's endpoints, created owner-only on first use.
QString EndpointFolder();
// The endpoint of a window caption (its first 255 characters). Named after a
// digest of the caption, so any caption fits a socket address.
QString EndpointPath(const QString& caption);
// The endpoints in the folder, sorted by name.
QStringList ListEndpoints();

} // namespace interproc
