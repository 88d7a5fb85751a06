#include "RowBlock.h"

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

QByteArrayView RowBlock::Text(int row, int i) const {
    const size_t n = at(row, m_shape.texts, i);
    const size_t begin = n == 0 ? 0 : m_textEnds[n - 1];
    return QByteArrayView(m_texts.data() + begin, qsizetype(m_textEnds[n] - begin));
}
