/*
 * Writes a link list straight to a spreadsheet file through libxlsxwriter, taking each row's name,
 * path and size from callbacks that get the 1-based link number. With n at 0 only the title and
 * header are written.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <xlsxwriter.h>

#include <cstdint>
#include <functional>

// The floor of a link-list export: the same title, header and rows written
// straight through the spreadsheet library, with nothing of the program's.
inline void WriteLinkListFloor(const QByteArray& path, const char* title, int n,
                               const std::function<QString(int)>& name,
                               const std::function<QString(int)>& linkPath,
                               const std::function<double(int)>& size) {
    lxw_workbook* wb = workbook_new(path.constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Tallybook Link List");
    lxw_format* rowFont = workbook_add_format(wb);
    format_set_font_size(rowFont, 10);
    worksheet_write_string(ws, 0, 1, title, nullptr);
    const char* titles[] = {"No", "Name", "Full Path", "File size"};
    for (lxw_col_t c = 0; c < 4; ++c)
        worksheet_write_string(ws, 1, c, titles[c], nullptr);
    for (int i = 1; i <= n; ++i) {
        // Rows count from 0 and the title and header fill rows 0 and 1, so link 1 goes to row 2.
        const auto row = static_cast<lxw_row_t>(i + 1);
        worksheet_write_number(ws, row, 0, i, rowFont);
        worksheet_write_string(ws, row, 1, name(i).toUtf8().constData(), rowFont);
        worksheet_write_string(ws, row, 2, linkPath(i).toUtf8().constData(), rowFont);
        worksheet_write_number(ws, row, 3, size(i), rowFont);
        // The library skips a blank cell that has no format, so rowFont is what makes these cells
        // exist.
        for (lxw_col_t c = 4; c < 26; ++c)
            worksheet_write_blank(ws, row, c, rowFont);
    }
    // Closing writes the file and frees the workbook with its sheet and format, so none of the
    // pointers may be used afterwards.
    workbook_close(wb);
}
