/*
 * Shows document log rows in a list control, with five columns or with three. Both public loaders
 * pass through one routine, which needs a log location, asks before an unfiltered listing, empties
 * the list and opens the query. A row callback then takes one record per call from that query and
 * appends it, until the reader reports the end. The callback owns the reader, so the query stays
 * open for as long as the filling keeps the callback.
 */
#include "cDocLog.h"

#include "app/foundation/BusyPointer.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QDateTime>

#include <iterator>

namespace {

// "dd-MM-yyyy HH:mm" of a date into out (16 characters); -1 for a year
// that does not take four digits, 0 for no date. Written by hand: a big log
// formats a date per row.
int eventTimeInto(const Variant& value, char* out) {
    if (!value.isDate())
        return 0;
    const QDateTime when = value.toDateTime();
    int year = 0, month = 0, day = 0;
    when.date().getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return -1;
    const QTime time = when.time();
    // The year is split into two halves so that one loop writes every part as two digits: 7 March
    // 2024 09:05 gives 7, 3, 20, 24, 9, 5 and comes out as "07-03-2024 09:05".
    const int fields[] = {day, month, year / 100, year % 100, time.hour(), time.minute()};
    // A zero means no separator, as between the halves of the year. Twelve digits and four
    // separators fill the 16 characters exactly, with no terminator, so the caller must use the
    // returned length.
    const char after[] = {'-', '-', 0, ' ', ':', 0};
    char* at = out;
    for (size_t i = 0; i < std::size(fields); ++i) {
        *at++ = char('0' + fields[i] / 10);
        *at++ = char('0' + fields[i] % 10);
        if (after[i])
            *at++ = after[i];
    }
    return int(at - out);
}

} // namespace

void cDocLog::LoadDocLog(ListViewCtl& lvDocLog, const ado::SqlCondition& where) {
    loadList(lvDocLog, where, Columns::Full);
}

void cDocLog::LoadBriefHistoryLog(ListViewCtl& lvDocLog, const ado::SqlCondition& where) {
    loadList(lvDocLog, where, Columns::Brief);
}

void cDocLog::loadList(ListViewCtl& list, const ado::SqlCondition& where, Columns columns) {
    if (!IsValidLogLocation()) {
        MsgBox(QString::fromLatin1(kNoLogDatabase), vbOKOnly);
        return;
    }
    if (where.empty() &&
        MsgBox(QString::fromLatin1(kUnfilteredQuestion), vbOKCancel | vbExclamation) == vbCancel)
        return;
    BusyPointer busy;
    // A filling still running from an earlier load must end before the list is cleared, or its
    // remaining rows would mix with the new ones.
    SlicedListFill::Stop(list);
    std::function<bool(ListRow&)> next;
    try {
        list.ListItems().Clear();
        next = openList(where);
    } catch (const AppError& e) {
        MsgBox(e.Description(), vbOKOnly);
        return;
    }
    // The connection or the query that failed has said why.
    if (!next)
        return;
    // The list is held by pointer and must outlive the filling. The one row object is reused, and
    // its texts have to be consumed before the next read replaces them.
    const auto addRow = [next = std::move(next), view = &list, columns,
                         icon = Variant(QStringLiteral("Record")), row = ListRow()]() mutable {
        if (!next(row))
            return false;
        char time[16];
        // Owns the bytes of a date with an unusual year; it is declared out here because the view
        // passed to the list points into it.
        QByteArray longTime;
        int size = eventTimeInto(row.DATE_ID, time);
        if (size < 0) {
            longTime =
                row.DATE_ID.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm")).toUtf8();
            size = 0;
        }
        const QByteArrayView date = longTime.isEmpty() ? QByteArrayView(time, size) : longTime;
        // Rows without a key, made straight from the texts read.
        if (columns == Columns::Full)
            view->ListItems().AddUtf8(0, {date, row.PATH, row.NAME, row.SysUser, row.MACHINE},
                                      icon);
        else
            view->ListItems().AddUtf8(0, {date, row.SysUser, row.MACHINE}, icon);
        return true;
    };
    // The rows listed before a failure stay.
    SlicedListFill::Start(list, addRow, [](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const AppError& e) {
            MsgBox(e.Description(), vbOKOnly);
        }
    });
}
