#pragma once

#include "C_Excell.h"

// The report viewer's writer: the list writer without a page orientation,
// and with writes to any cell by row and column number.
class clsExcel : public C_Excell {
public:
    clsExcel();

    // An empty sheet name becomes "Sheet1" (also in the caller's variable);
    // the page keeps the default orientation.
    bool OpenExcelFile(QString& WorkSheetName);
    bool OpenExcelFile(const QString& WorkSheetName);
    // Writes Value into the cell at row and col (from 1), then gives the cell
    // the number format (empty: General). A cell that cannot be written clears
    // Value; the current row does not move.
    void WriteToCell(int32_t row, int32_t col, QString& Value, const QString& CellFormat);
    void WriteToCell(int32_t row, int32_t col, const QString& Value, const QString& CellFormat);
};
