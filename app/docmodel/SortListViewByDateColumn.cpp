#include "SortListViewByDateColumn.h"

#include "lvPwCtl.h"
#include "platform/core/AppError.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace {

struct DateCell {
    ListItem* row;
    std::optional<QDate> date;
    QString original;
};

// Zero-padded day numbers sort in date order as text; the Julian day stays
// positive for every date a cell can hold.
QString sortText(const std::optional<QDate>& date) {
    if (!date)
        return QString();
    return QStringLiteral("%1.0000").arg(date->toJulianDay(), 10, 10, QLatin1Char('0'));
}

} // namespace

Variant SortListViewByDateColumn(lvPwCtl& list, int16_t column, const Variant& order) {
    const int columns = list.ColumnHeaders().Count();
    if (column < 1 || (column > 1 && column > columns))
        throw AppError(35600, QStringLiteral("Index out of bounds"),
                       QStringLiteral("SortListViewByDateColumn"));
    const int cell = column - 1;
    const auto sortOrder = static_cast<int16_t>(order.toInt());

    ::ListItems& rows = list.ListItems();
    std::vector<DateCell> cells;
    cells.reserve(static_cast<size_t>(rows.Count()));
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* row = rows.Item(Variant(i));
        DateCell entry{row, std::nullopt, row->cellText(cell)};
        QDateTime read;
        if (Variant::parseDate(entry.original, &read))
            entry.date = read.date();
        row->setCellText(cell, sortText(entry.date));
        cells.push_back(std::move(entry));
    }

    list.setSortKey(static_cast<int16_t>(cell));
    list.setSorted(true);
    list.setSortOrder(sortOrder);

    for (const DateCell& entry : cells) {
        const QString shown =
            entry.date ? entry.date->toString(QStringLiteral("dd-MM-yyyy")) : entry.original;
        entry.row->setCellText(cell, shown);
    }
    return Variant();
}
