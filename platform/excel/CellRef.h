#pragma once

#include <QString>

#include <optional>

namespace excel {

// The sheet's limits, as the spreadsheet program has them.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// One cell, numbered from 1.
struct CellRef {
    int row = 1;
    int column = 1;
    bool operator==(const CellRef&) const = default;

    // "A1", "$C$5" or "xfd12" (letters in either case); nullopt for anything
    // else, or a cell beyond the sheet's limits.
    static std::optional<CellRef> parse(const QString& text);
    // Letters of a column number from 1: 1 "A", 26 "Z", 27 "AA".
    static QString columnName(int column);
    // "C5".
    QString name() const;
};

// The rectangle between two cells, whichever way round they are given.
struct RangeRef {
    CellRef first;
    CellRef last;

    static RangeRef between(CellRef a, CellRef b);
    // A range from two cell texts; nullopt when either is no cell.
    static std::optional<RangeRef> parse(const QString& a, const QString& b);
    bool contains(CellRef c) const {
        return c.row >= first.row && c.row <= last.row && c.column >= first.column &&
               c.column <= last.column;
    }
};

} // namespace excel
