#pragma once

#include <QString>

// The folder "scanbuffer" under folder, made when missing; the scan services
// and the viewer of the scanned pages both start there. Throws AppError 75
// when it cannot be made (a missing parent, a file in its place).
QString CreateScanBufferFolder(const QString& folder);
