/*
 * Adapts the C_Excell writer for writing to cells by number: workbooks open without a page
 * orientation, and a cell write sets first the value, then the number format. The const overloads
 * copy their text and call the others, so their callers don't see a changed name or value.
 */
#include "clsExcel.h"

#include "platform/excel/Worksheet.h"

namespace {
constexpr long kObjectError_clsExcel = 1004;
}

// Shown workbooks are named as a new, unsaved workbook of the report is.
clsExcel::clsExcel() : C_Excell(QStringLiteral("clsExcel"), QStringLiteral("New Excell File")) {}

bool clsExcel::OpenExcelFile(QString& WorkSheetName) {
    return openWorkbook(WorkSheetName, std::nullopt);
}

bool clsExcel::OpenExcelFile(const QString& WorkSheetName) {
    QString name = WorkSheetName;
    return openWorkbook(name, std::nullopt);
}

void clsExcel::WriteToCell(int32_t row, int32_t col, QString& Value, const QString& CellFormat) {
    std::optional<AppError> error;
    const auto cell = [&]() -> excel::CellRef {
        // The check runs inside each try block, so a bad position is handled like a failed write.
        // Row 0, for example, throws in both steps and the second error is the one kept.
        if (row < 1 || row > excel::kMaxRow || col < 1 || col > excel::kMaxColumn)
            throw AppError(
                kObjectError_clsExcel,
                QStringLiteral("There is no cell at row %1, column %2.").arg(row).arg(col),
                QStringLiteral("clsExcel"));
        return excel::CellRef{row, col};
    };
    // Both steps are tried; the last error decides.
    try {
        sheet().setValue(cell(), Value);
    } catch (const AppError& e) {
        error = e;
    }
    try {
        const excel::CellRef ref = cell();
        // General in any letter case is stored as an empty format.
        const std::string format =
            CellFormat.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0
                ? std::string()
                : CellFormat.toStdString();
        sheet().applyStyle({ref, ref}, [&format](excel::CellStyle& s) { s.numberFormat = format; });
    } catch (const AppError& e) {
        error = e;
    }
    settleCellWrite(error, Value);
}

void clsExcel::WriteToCell(int32_t row, int32_t col, const QString& Value,
                           const QString& CellFormat) {
    QString v = Value;
    WriteToCell(row, col, v, CellFormat);
}
