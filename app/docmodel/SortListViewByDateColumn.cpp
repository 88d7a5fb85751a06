#include "SortListViewByDateColumn.h"

#include "lvPwCtl.h"
#include "platform/core/AppError.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// What one distinct cell text reads as: a list holds many rows of each day,
// so each text is parsed and formatted once, and the rows share the texts.
struct DateText {
    QString sortText;
    QString shown;
};

// Zero-padded day numbers sort in date order as text; the Julian day of
// every date a cell can hold (years 1 to 9999) has seven digits, so eight
// places fit the list's sort, which tells keys apart by eight bytes at once.
QString sortText(const std::optional<QDate>& date) {
    if (!date)
        return QString();
    return QStringLiteral("%1").arg(date->toJulianDay(), 8, 10, QLatin1Char('0'));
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
    // Node-based: the rows keep pointers to the entries while more are added.
    std::unordered_map<QString, DateText> seen;
    std::vector<std::pair<ListItem*, const DateText*>> cells;
    cells.reserve(static_cast<size_t>(rows.Count()));
    for (int i = 1; i <= rows.Count(); ++i) {
        ListItem* row = rows.Item(Variant(i));
        QString original = row->cellText(cell);
        auto at = seen.find(original);
        if (at == seen.end()) {
            std::optional<QDate> date;
            QDateTime read;
            if (Variant::parseDate(original, &read))
                date = read.date();
            DateText entry{sortText(date),
                           date ? date->toString(QStringLiteral("dd-MM-yyyy")) : original};
            at = seen.emplace(std::move(original), std::move(entry)).first;
        }
        row->setCellText(cell, at->second.sortText);
        cells.emplace_back(row, &at->second);
    }

    list.sortBy(static_cast<int16_t>(cell), sortOrder);

    for (const auto& [row, entry] : cells)
        row->setCellText(cell, entry->shown);
    return Variant();
}
