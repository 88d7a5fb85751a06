#pragma once

#include "platform/core/Variant.h"

#include <QByteArrayView>
#include <QDate>

#include <string>
#include <vector>

// Rows read ahead of the window that shows them, as plain values: each row
// the same number of values, days and UTF-8 texts, added in that order, the
// texts of all the rows in one buffer.
class RowBlock {
public:
    struct Shape {
        int values = 0;
        int days = 0;
        int texts = 0;
    };
    // Room for rows of about twenty bytes a text.
    RowBlock(Shape shape, int rows);
    // Empty again, for as many rows, keeping the memory it has: a block
    // used again costs no allocation and no fresh page.
    void Reuse(int rows);

    void AddValue(Variant value) { m_values.push_back(std::move(value)); }
    void AddDay(QDate day) { m_days.push_back(day); }
    void AddText(QByteArrayView text);
    // After each row's cells.
    void EndRow() { ++m_rows; }

    int Rows() const { return m_rows; }
    const Variant& Value(int row, int i) const { return m_values[at(row, m_shape.values, i)]; }
    QDate Day(int row, int i) const { return m_days[at(row, m_shape.days, i)]; }
    // Valid while the block lives.
    QByteArrayView Text(int row, int i) const;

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
};
