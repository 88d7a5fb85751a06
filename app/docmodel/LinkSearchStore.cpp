#include "LinkSearchStore.h"

#include "LinkSearchSql.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"

namespace LinkSearchStore {

std::vector<LinkSearchRow> Find(const ado::SqlCondition& where, bool withNote) {
    const QString base = withNote ? GetLinkSearchSqlWithNote() : GetLinkSearchSql();
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenSQLRS(base + QStringLiteral(" WHERE ") + where.text,
                                     ado::adOpenForwardOnly, where.params);
    const ado::Field id = rs["LINK_ID"];
    const ado::Field folder = rs["FOLDER_NAME"];
    const ado::Field name = rs["NAME"];
    const ado::Field linkPath = rs["PATH"];
    const ado::Field dateOpen = rs["DATE_OPEN"];
    const ado::Field owner = rs["USERNAME"];
    const ado::Field machine = rs["MACHINE"];
    std::vector<LinkSearchRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({id.Value(), folder.Value(), name.Value(), linkPath.Value(),
                        dateOpen.Value(), owner.Value(), machine.Value()});
    return rows;
}

int DecimalScale(const QString& column) {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenSQLRS(QStringLiteral("SELECT T_LINKS.%1 FROM T_LINKS WHERE 1=0").arg(column),
                     ado::adOpenForwardOnly);
    const ado::Field field = rs[column];
    const bool decimal = field.Type() == ado::adNumeric || field.Type() == ado::adCurrency;
    return decimal && field.NumericScale() <= 38 ? field.NumericScale() : -1;
}

} // namespace LinkSearchStore
