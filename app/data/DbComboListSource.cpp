/*
 * Supplies combo lists from SQL queries in two ways. DbComboListSource hands out rows one at a
 * time and is what the installed factory creates for the combo control; FillComboFromSql reads a
 * whole query and fills a combo at once.
 */
#include "DbComboListSource.h"

#include "ComboRows.h"
#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"

#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/ui/MsgBox.h"

void DbComboListSource::open(const QString& sql) {
    ConnectActive(m_connect);
    m_connect.sql = sql;
    m_rows = m_connect.OpenReadOnlyRecordset(ado::adOpenForwardOnly);
}

bool DbComboListSource::atEnd() {
    // The check comes before each access to the rows, so a query that did not open raises an
    // AppError that keeps its follows-failure mark.
    RequireOpen(m_rows);
    return m_rows.Eof();
}

void DbComboListSource::moveNext() {
    RequireOpen(m_rows);
    m_rows.MoveNext();
}

Variant DbComboListSource::value(const QString& column) {
    RequireOpen(m_rows);
    return m_rows.Fields(column).Value();
}

void InstallDbComboListSource() {
    SetComboListSourceFactory([] { return std::make_unique<DbComboListSource>(); });
}

void FillComboFromSql(ComboCtl& combo, const QString& sql, const QString& keyColumn,
                      const QString& textColumn) {
    try {
        // All rows are read before Clear, so an error on the way leaves the old items in place.
        const std::vector<ComboRow> rows = ReadComboRows(sql, keyColumn, textColumn);
        combo.Clear();
        for (const ComboRow& row : rows)
            combo.AddItem(Variant(NzString(row.key)), NzString(row.text));
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
    }
}
