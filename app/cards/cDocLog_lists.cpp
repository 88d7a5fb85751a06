#include "cDocLog.h"

#include "app/foundation/BusyPointer.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

namespace {

QString eventTime(const Variant& value) {
    if (!value.isDate())
        return QString();
    return value.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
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
    const auto addRow = [next = std::move(next), view = &list, columns,
                         icon = Variant(QStringLiteral("Record")), row = ListRow()]() mutable {
        if (!next(row))
            return false;
        ListItem* item =
            view->ListItems().Add(Variant(), Variant(), eventTime(row.DATE_ID), Variant(), icon);
        if (columns == Columns::Full) {
            item->setSubItems(1, row.PATH);
            item->setSubItems(2, row.NAME);
            item->setSubItems(3, row.SysUser);
            item->setSubItems(4, row.MACHINE);
        } else {
            item->setSubItems(1, row.SysUser);
            item->setSubItems(2, row.MACHINE);
        }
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
