#include "SortListViewByDateColumn.h"

#include "lvPwCtl.h"
#include "platform/core/AppError.h"

#include <QDateTime>
#include <QString>

#include <limits>

namespace {

// A cell's day as the list sorts it; a cell that holds no date comes before
// every date. The common form ("DD-MM-YYYY", as the lists write dates) is
// read by hand: a big list's sort reads each distinct day once, but a year's
// worth of them.
ListColumnSort::Rank dayRank(QByteArrayView utf8) {
    const auto digit = [&](int i) { return utf8[i] >= '0' && utf8[i] <= '9'; };
    const auto number = [&](int from, int digits) {
        int n = 0;
        for (int i = from; i < from + digits; ++i)
            n = n * 10 + (utf8[i] - '0');
        return n;
    };
    if (utf8.size() == 10 && utf8[2] == '-' && utf8[5] == '-' && digit(0) && digit(1) && digit(3) &&
        digit(4) && digit(6) && digit(7) && digit(8) && digit(9)) {
        const QDate day(number(6, 4), number(3, 2), number(0, 2));
        if (day.isValid())
            return {day.toJulianDay(), QString()};
    }
    const QString text = QString::fromUtf8(utf8);
    QDateTime read;
    if (!Variant::parseDate(text, &read) || !read.date().isValid())
        return {std::numeric_limits<int64_t>::min(), QString()};
    return {read.date().toJulianDay(), read.date().toString(QStringLiteral("dd-MM-yyyy"))};
}

} // namespace

Variant SortListViewByDateColumn(lvPwCtl& list, int16_t column, const Variant& order) {
    const int columns = list.ColumnHeaders().Count();
    if (column < 1 || (column > 1 && column > columns))
        throw AppError(35600, QStringLiteral("Index out of bounds"),
                       QStringLiteral("SortListViewByDateColumn"));
    const int cell = column - 1;
    // The rows keep their cells: the sort ranks each distinct text once,
    // and only a date written in another form is written again.
    list.lvObj().setColumnRanking(cell, dayRank);
    if (!list.sortBy(static_cast<int16_t>(cell), static_cast<int16_t>(order.toInt())))
        return Variant(false);
    return Variant();
}
