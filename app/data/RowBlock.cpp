#include "RowBlock.h"

#include <algorithm>
#include <utility>

RowBlock::RowBlock(Shape shape, int rows) : m_shape(shape) {
    Reuse(rows);
}

void RowBlock::Reuse(int rows) {
    m_rows = 0;
    m_values.clear();
    m_days.clear();
    m_textEnds.clear();
    m_texts.clear();
    m_wholes.clear();
    m_rare.clear();
    const Shape shape = m_shape;
    m_values.reserve(size_t(rows) * size_t(shape.values));
    m_days.reserve(size_t(rows) * size_t(shape.days));
    m_textEnds.reserve(size_t(rows) * size_t(shape.texts));
    m_texts.reserve(size_t(rows) * size_t(shape.texts) * 20);
    m_wholes.reserve(size_t(rows) * size_t(shape.wholes));
}

void RowBlock::AddText(QByteArrayView text) {
    m_texts.append(text.data(), size_t(text.size()));
    m_textEnds.push_back(m_texts.size());
}

void RowBlock::AddRare(int i, Variant value) {
    m_rare.push_back({m_rows, i, std::move(value)});
}

const Variant* RowBlock::Rare(int row, int i) const {
    const auto at = std::lower_bound(m_rare.begin(), m_rare.end(), std::pair(row, i),
                                     [](const RareValue& v, const std::pair<int, int>& key) {
                                         return std::pair(v.row, v.i) < key;
                                     });
    return at != m_rare.end() && at->row == row && at->i == i ? &at->value : nullptr;
}

QByteArrayView RowBlock::Text(int row, int i) const {
    const size_t n = at(row, m_shape.texts, i);
    const size_t begin = n == 0 ? 0 : m_textEnds[n - 1];
    return QByteArrayView(m_texts.data() + begin, qsizetype(m_textEnds[n] - begin));
}
