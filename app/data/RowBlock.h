#pragma once

#include "platform/core/Variant.h"

#include <QByteArrayView>
#include <QDate>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Rows read ahead of the window that shows them, as plain values: each row
// the same number of values, days, UTF-8 texts and whole numbers, the texts
// of all the rows in one buffer.
class RowBlock {
public:
    struct Shape {
        int values = 0;
        int days = 0;
        int texts = 0;
        int wholes = 0;
    };
    // Room for rows of about twenty bytes a text.
    RowBlock(Shape shape, int rows);
    // Empty again, for as many rows, keeping the memory it has: a block
    // used again costs no allocation and no fresh page.
    void Reuse(int rows);

    void AddValue(Variant value) { m_values.push_back(std::move(value)); }
    void AddDay(QDate day) { m_days.push_back(day); }
    void AddText(QByteArrayView text);
    // A number kept as it is, no value made: none when the cell held another.
    void AddWhole(std::optional<int64_t> number) { m_wholes.push_back(number); }
    // A value only a few rows have (the cell a whole number or a day could
    // not stand for), kept aside: the other rows carry none.
    void AddRare(int i, Variant value);
    // After each row's cells.
    void EndRow() { ++m_rows; }

    int Rows() const { return m_rows; }
    const Variant& Value(int row, int i) const { return m_values[at(row, m_shape.values, i)]; }
    QDate Day(int row, int i) const { return m_days[at(row, m_shape.days, i)]; }
    // Valid while the block lives.
    QByteArrayView Text(int row, int i) const;
    std::optional<int64_t> Whole(int row, int i) const {
        return m_wholes[at(row, m_shape.wholes, i)];
    }
    // The row's rare value i; none when it was not added.
    const Variant* Rare(int row, int i) const;

private:
    static size_t at(int row, int perRow, int i) {
        return size_t(row) * size_t(perRow) + size_t(i);
    }

    Shape m_shape;
    int m_rows = 0;
    std::vector<Variant> m_values;
    std::vector<QDate> m_days;
    std::string m_texts; // a plain append per text: the reader adds every row here
    std::vector<size_t> m_textEnds;
    std::vector<std::optional<int64_t>> m_wholes;
    struct RareValue {
        int row;
        int i;
        Variant value;
    };
    std::vector<RareValue> m_rare; // by row, then i, as they are added
};
