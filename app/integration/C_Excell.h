#pragma once

#include "platform/core/AppError.h"
#include "platform/core/Variant.h"
#include "platform/excel/CellRef.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace excel {
class Workbook;
class Worksheet;
} // namespace excel

// Values of one row, from column A on (at most 26). A value that is not given
// (nullopt) leaves its cell alone; any given value, the empty text included,
// is written.
using ExcelRowValues = std::vector<std::optional<Variant>>;

// How StoreExcelRow formats its row. The flags count as on when not 0.
struct ExcelRowFormat {
    int16_t FontBold = 0;
    int16_t FontSize = 0; // 0: size 10
    int16_t FontItalic = 0;
    int16_t FontOutline = 0;
    std::optional<long> FontColor;
    // ALabel ... ZLabel; only ALabel names its cell.
    std::vector<std::optional<QString>> Labels;
    int16_t BorderHeader = 0;
    bool BorderAround = false;
};

// Writes a list into a new workbook, row by row. The sheet is kept in memory
// and MakeVisible saves it under a new name in the export folder and opens it
// in the desktop's spreadsheet program. Colours are the spreadsheet's colour
// numbers (red + 256 * green + 65536 * blue).
class C_Excell {
public:
    C_Excell();
    ~C_Excell();
    C_Excell(const C_Excell&) = delete;
    C_Excell& operator=(const C_Excell&) = delete;

    // Writes the next row (the first is row 1) and gives columns A to Z its font.
    void StoreExcelRow(const ExcelRowValues& values, const ExcelRowFormat& format = {});
    // Saves the workbook and shows it.
    void MakeVisible();
    // The saving half of MakeVisible; it needs no window, so it may run off
    // the main thread. False when progress gave the save up: no file is then
    // left behind. finishing is told before the last step, which cannot be
    // stopped half-way. Throws AppError when the file cannot be written.
    bool SaveWorkbook(const std::function<bool(int rows)>& progress = {},
                      const std::function<void()>& finishing = {});
    // The showing half of MakeVisible, for a saved workbook.
    void ShowSaved();
    // Deletes a saved workbook that was not shown: an export given up after
    // its file was whole leaves none.
    void DiscardSaved();
    // Lets the sheet's memory go on the calling thread; a saved workbook can
    // still be shown.
    void ReleaseWorkbook();
    // Wraps text from BeginCell to EndCell. A bare column ("A") gets row 1 for
    // the first and the current row for the last; a whole cell ("A1") is that cell.
    void WrapText(const QString& BeginCell, const QString& EndCell);
    void AutoFitColumns(int16_t ColumnNo);
    void SetColumnWidth(int16_t ColumnNo, int16_t W);
    // xlAlign: -4131 left, -4108 centre, -4152 right, 1 general, 5 fill,
    // -4130 justify, 7 centre across selection, -4117 distributed.
    void SetColumnAlignment(int16_t ColumnNo, int16_t xlAlign);
    void CreateBorderHeader(const QString& Cell1, const QString& Cell2, long FontColor = 0x800000);
    void SetColor(const QString& Cell1, const QString& Cell2, long FontColor = 0x800000);
    // An empty sheet name becomes "Sheet1" (also in the caller's variable).
    // PageOrientation 1 is portrait, anything else landscape. On failure shows
    // why and returns false.
    bool OpenExcelFile(QString& WorkSheetName, int32_t PageOrientation);
    bool OpenExcelFile(const QString& WorkSheetName, int32_t PageOrientation);
    // Writes Value into the cell Label names ("C5"), or into each cell of a
    // range ("A1:B2"); a label that is neither clears Value and writes nothing.
    void WriteValue(const QString& Label, QString& Value);
    void WriteValue(const QString& Label, const QString& Value);

    // Where MakeVisible saved the workbook; empty before.
    QString SavedPath() const { return m_savedPath; }
    int32_t CurrentRow() const { return m_currentRow; }

protected:
    C_Excell(QString className, QString fileStem);
    bool openWorkbook(QString& WorkSheetName, std::optional<int32_t> PageOrientation);
    // The sheet; error 91 before a successful open.
    excel::Worksheet& sheet();
    // The last error of a cell write decides: none, nothing; 1004 (no such
    // cell, a value the cell cannot take) clears Value; any other is rethrown.
    static void settleCellWrite(const std::optional<AppError>& error, QString& Value);

private:
    excel::Worksheet& requireSheet(); // error 1000 before a successful open
    excel::RangeRef range(const QString& Cell1, const QString& Cell2) const;
    void ColorRowCell(int column, long color);

    QString m_className;
    QString m_fileStem;
    std::unique_ptr<excel::Workbook> m_workbook;
    excel::Worksheet* m_worksheet = nullptr;
    int32_t m_currentRow = 0;
    QString m_savedPath;
    bool m_shown = false;
};
