#include "ColumnHeader.h"

#include "ListViewCtl.h"
#include "ListViewModel.h"

#include "platform/core/AppError.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>

#include <cmath>

namespace {

int widthOf(const QFontMetricsF& metrics, const QString& text) {
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
}

} // namespace

void ColumnHeader::setText(const QString& text) {
    m_text = text;
    m_view->m_model->headerChanged(m_column);
}

void ColumnHeader::setKey(const QString& key) {
    ::ColumnHeaders& columns = m_view->ColumnHeaders();
    for (int i = 1; i <= columns.Count(); ++i) {
        const ColumnHeader* other = columns.Item(Variant(int32_t(i)));
        if (other != this && !key.isEmpty() && other->m_key == key)
            throw AppError(35602, QStringLiteral("Key is not unique in collection"),
                           QStringLiteral("ColumnHeaders"));
    }
    m_key = key;
}

int ColumnHeader::Width() const {
    return static_cast<int>(ListViewCtl::toTwips(m_view->columnWidth(m_column)));
}

void ColumnHeader::setWidth(int twips) {
    // The header's own minimum follows the font; a width set is the width.
    const int pixels = ListViewCtl::toPixels(twips);
    QHeaderView* header = m_view->header();
    if (pixels < header->minimumSectionSize())
        header->setMinimumSectionSize(qMax(pixels, 0));
    m_view->setColumnWidth(m_column, pixels);
}

void ColumnHeader::WidenToFit(const QString& cellSample) {
    const int now = m_view->columnWidth(m_column);
    if (now <= 0)
        return;
    const QHeaderView* header = m_view->header();
    const QStyle* style = m_view->style();
    // The margins the header and the item delegate leave around a text.
    const int titleMargins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    const int cellMargins =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1);
    // Texts are laid out at fractional widths and cut with "..." by a part
    // of a pixel: the width is rounded up.
    int needed = widthOf(QFontMetricsF(header->font()), m_text) + titleMargins;
    if (!cellSample.isEmpty()) {
        const QFontMetricsF cells(m_view->font());
        // A 0 of the sample stands for any digit: the font's widest is measured.
        QChar widest = QLatin1Char('0');
        for (char digit = '1'; digit <= '9'; ++digit)
            if (cells.horizontalAdvance(QLatin1Char(digit)) > cells.horizontalAdvance(widest))
                widest = QLatin1Char(digit);
        QString longest = cellSample;
        longest.replace(QLatin1Char('0'), widest);
        int cell = widthOf(cells, longest) + cellMargins;
        if (m_column == 0) {
            // The state marker and the icon stand before the first cell's text.
            if (m_view->StateIcons())
                cell += ListViewCtl::IconSize;
            if (m_view->SmallIcons())
                cell += ListViewCtl::IconSize + 2;
        }
        needed = std::max(needed, cell);
    }
    if (needed > now)
        m_view->setColumnWidth(m_column, needed);
}

void ColumnHeader::setAlignment(int alignment) {
    m_alignment = alignment;
    m_view->m_model->headerChanged(m_column);
    m_view->viewport()->update();
}

int ColumnHeader::Position() const {
    return m_view->header()->visualIndex(m_column) + 1;
}

void ColumnHeader::setPosition(int position) {
    QHeaderView* header = m_view->header();
    const int to = std::clamp(position, 1, header->count()) - 1;
    header->moveSection(header->visualIndex(m_column), to);
}
