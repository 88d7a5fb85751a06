/*
 * Runs a query on a connection of its own and collects two named columns from each row.
 */
#include "ComboRows.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "cDbConnect.h"

#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"

std::vector<ComboRow> ReadComboRows(const QString& sql, const QString& keyColumn,
                                    const QString& textColumn) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenSQLRS(sql, ado::adOpenForwardOnly);
    // Raises the error of a failed open before the loop touches the recordset.
    RequireOpen(rs);
    std::vector<ComboRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({rs[keyColumn].Value(), rs[textColumn].Value()});
    return rows;
}
