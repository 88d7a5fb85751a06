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

} // namespace LinkSearchStore
