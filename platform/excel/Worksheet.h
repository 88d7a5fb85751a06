#pragma once

#include "CellRef.h"
#include "CellStyle.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace excel {

// A cell's value: none, a number or a text.
using CellValue = std::variant<std::monostate, double, QString>;

// Styles are kept once per sheet and cells refer to them by number; 0 is the
// default style.
using StyleId = uint32_t;

struct Cell {
    CellValue value;
    StyleId style = 0;
    bool isBlank() const { return style == 0 && std::holds_alternative<std::monostate>(value); }
    // The value as the sheet shows it.
    QString displayText() const;
};

struct Column {
    std::optional<double> width; // in characters; unset: the default width
    StyleId style = 0;
};

struct PageSetup {
    enum class Orientation { Default, Portrait, Landscape };
    Orientation orientation = Orientation::Default;
    // Fit to pages instead of a zoom factor; 0 leaves that direction free.
    bool fitToPages = false;
    int pagesWide = 1;
    int pagesTall = 1;
};

// One sheet kept in memory: values and styles can change in any order until
// the workbook is saved. Errors are AppError 1004, as the sheet's owner traps.
class Worksheet {
public:
    // Cells of one row by column number - 1; blank cells stand for no cell.
    using Row = std::vector<Cell>;

    explicit Worksheet(QString name);

    const QString& name() const { return m_name; }
    // Throws 1004 for a name the sheet cannot carry.
    void setName(const QString& name);
    // Empty when the name is valid, else why not.
    static QString nameProblem(const QString& name);

    bool rightToLeft = false;
    PageSetup pageSetup;

    // Writes a value as typed into the cell: a plain decimal number becomes a
    // number, anything else stays text (a leading "=" is never a formula), and
    // the empty text clears the value.
    void setValue(CellRef ref, const QString& text);
    // Null when the cell is blank.
    const Cell* cell(CellRef ref) const;
    const CellStyle& style(StyleId id) const { return m_styles[id]; }
    const std::vector<CellStyle>& styles() const { return m_styles; }
    const std::map<int, Row>& rows() const { return m_rows; }

    // Changes the style of every cell of the range, blank ones included.
    void applyStyle(const RangeRef& range, const std::function<void(CellStyle&)>& change);
    // A thin border round the outside of the range.
    void borderAround(const RangeRef& range, Color color);

    // Column operations, on the column numbered from 1.
    void setColumnWidth(int column, double width);
    // Changes the column's own style and that of each of its cells.
    void applyColumnStyle(int column, const std::function<void(CellStyle&)>& change);
    // Fits the width to the widest text of the column; an empty column keeps its width.
    void autoFitColumn(int column);
    const std::map<int, Column>& columns() const { return m_columns; }

private:
    StyleId intern(const CellStyle& style);
    Cell& touch(CellRef ref);
    static void checkColumn(int column);

    QString m_name;
    std::map<int, Row> m_rows;
    std::map<int, Column> m_columns;
    std::vector<CellStyle> m_styles{CellStyle{}};
    std::map<CellStyle, StyleId> m_styleIds{{CellStyle{}, 0}};
};

} // namespace excel
