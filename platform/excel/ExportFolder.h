#pragma once

#include <QString>

namespace excel {

// The folder where shown workbooks are kept: "export" in the program's folder.
// Throws AppError when it cannot be made.
QString exportFolder();

// Claims a new file "<stem>.xlsx", or "<stem> (2).xlsx" and so on, in the
// export folder and returns its path; the file exists, empty, when this
// returns, so no other writer takes the same name. Characters a file name
// cannot carry are replaced by "_". Throws AppError on failure.
QString reserveExportFile(const QString& stem);

} // namespace excel
