#pragma once

#include "app/foundation/clsIniFile.h"
#include "platform/core/AppPaths.h"

#include <QString>

// The scan buffer as a test reads and sets it: its folder and the counter
// of its file names in the ini file.
namespace scanbuffer {

inline QString folder() {
    return AppPaths::home() + QStringLiteral("/scanbuffer");
}
inline QString file(const QString& name) {
    return folder() + QLatin1Char('/') + name;
}
inline QString counter() {
    return clsIniFile(DefaultIniPath())
        .GetIniString(QStringLiteral("DocumentScan"), QStringLiteral("ScanBufferFileIdentity"),
                      QStringLiteral("?"));
}
inline void setCounter(int value) {
    clsIniFile(DefaultIniPath())
        .WriteIniString(QStringLiteral("DocumentScan"), QStringLiteral("ScanBufferFileIdentity"),
                        QString::number(value));
}

} // namespace scanbuffer
