/*
 * Judges by geometry whether a month calendar shows its whole grid, and reports each shortfall as
 * a short text. One function measures the calendar as it stands, through the table view found
 * inside it. The other clicks each button, lets pending events run, then takes that same
 * measurement before clicking again to undo the first click.
 */
#include "CutCalendar.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QTableView>

QStringList CutCalendar(const QCalendarWidget* calendar) {
    QStringList cut;
    const auto* days = calendar->findChild<QTableView*>();
    if (!days || !days->model())
        return {QStringLiteral("no days table")};
    const QRect view = days->viewport()->rect();
    const QAbstractItemModel* model = days->model();
    int columns = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Hidden columns are neither measured nor counted towards the seven expected below.
        if (days->isColumnHidden(c))
            continue;
        ++columns;
        const int left = days->columnViewportPosition(c);
        // In a view 200 wide, a column at 180 that is 30 wide ends at 210 and is cut; one ending
        // at exactly 200 passes.
        if (left < 0 || left + days->columnWidth(c) > view.width())
            cut << QStringLiteral("column %1 (%2)")
                       .arg(c)
                       .arg(model->index(0, c).data().toString());
    }
    int rows = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (days->isRowHidden(r))
            continue;
        ++rows;
        const int top = days->rowViewportPosition(r);
        if (top < 0 || top + days->rowHeight(r) > view.height())
            cut << QStringLiteral("row %1").arg(r);
    }
    // The day names and six weeks, whatever month is shown.
    if (columns != 7 || rows != 7)
        cut << QStringLiteral("%1 columns and %2 rows").arg(columns).arg(rows);
    if (const QWidget* window = calendar->parentWidget();
        window && calendar->isVisible() && !window->rect().contains(calendar->geometry()))
        cut << QStringLiteral("past its window's edge");
    return cut;
}

QStringList CutCalendarAtEachBox(const QCalendarWidget* calendar,
                                 std::initializer_list<QAbstractButton*> buttons) {
    QStringList cut;
    for (QAbstractButton* button : buttons) {
        button->click();
        // The layouts it asked for are done.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Measuring goes on even when the calendar stays hidden, so one button can add several
        // entries.
        if (!calendar->isVisible())
            cut << button->objectName() + QStringLiteral(": not shown");
        for (const QString& part : CutCalendar(calendar))
            cut << button->objectName() + QStringLiteral(": ") + part;
        button->click();
    }
    return cut;
}
