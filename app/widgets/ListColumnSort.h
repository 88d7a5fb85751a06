#pragma once

#include "ListItem.h"

#include "platform/core/LargePages.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The order of a list's rows by one column, found from a copy of the
// column's texts: the copy is taken on the list's thread, row by row, and
// the order can then be found on any other while the list's window goes on.
// Texts compare as ListItem::compareCellUtf8 does (letter case ignored);
// a column with a ranking compares the numbers it gives its texts instead.
// Equal cells keep their order, either way. What the order needs of each
// cell is found as it is added, so a copy taken row by row while the rows
// come leaves little for the order at the end.
class ListColumnSort {
public:
    // What a ranking makes of a cell: its place, and the text the cell
    // shows from now on when that is not the text it had (empty: as it is).
    struct Rank {
        int64_t rank = 0;
        QString text;
    };
    // Called once for each distinct text, on the thread that finds the order.
    using Ranking = std::function<Rank(QByteArrayView utf8)>;

    ListColumnSort(bool descending, Ranking ranking = {});

    // Room for the rows, before the first add.
    void reserve(size_t rows);
    // The next row's cell, its text given whole or in two parts.
    void add(QByteArrayView utf8) { add(utf8, {}); }
    void add(const ListItem::Utf8Cell& cell) { add(cell.head, cell.rest); }
    void add(QByteArrayView head, QByteArrayView rest);
    size_t size() const { return m_ends.size(); }

    // The rows' order, each entry the position (from 0) of the row that goes
    // there; none when the rows are in order already, or when stopped()
    // said so at one of the steps.
    std::optional<std::vector<int>> order(const std::function<bool()>& stopped = {});
    // The cells the ranking gave another text, by their row's position
    // before the order; known once order() has run.
    const std::vector<std::pair<int, QString>>& newTexts() const { return m_newTexts; }

private:
    QByteArrayView cell(size_t row) const;
    std::optional<std::vector<int>> textOrder(const std::function<bool()>& stopped);
    std::optional<std::vector<int>> rankOrder(const std::function<bool()>& stopped);

    bool m_descending;
    Ranking m_ranking;
    // Every cell's bytes one after another, and where each ends.
    pages::LargePageVector<char> m_bytes;
    pages::LargePageVector<size_t> m_ends;
    // While every cell is ASCII: the start all of them share (letter case
    // ignored), and each row's first eight bytes folded, with its position.
    bool m_ascii = true;
    qsizetype m_shared = 0;
    pages::LargePageVector<std::pair<uint64_t, int>> m_heads;
    std::vector<std::pair<int, QString>> m_newTexts;
};
