#include "FolderTreeStore.h"

#include "DbIds.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"

#include <cmath>

namespace FolderTreeStore {

std::vector<FolderRow> Folders() {
    cDbConnect cn;
    cn.Connect(gDbPath);
    // In the keys' order on both engines (a key is never Null: the filter
    // only carries the order).
    ado::Recordset rs =
        cn.OpenTABLE(QStringLiteral("T_FOLDERS"),
                     Variant(QStringLiteral("FOLDER_ID Is Not Null ORDER BY FOLDER_ID")),
                     ado::adOpenForwardOnly);
    // The columns are found once: a name looked up at every row of a big
    // tree cost as much as reading the row.
    const QStringList names = rs.fieldNames();
    const auto column = [&names](QLatin1String name) {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int id = column(QLatin1String("FOLDER_ID"));
    const int father = column(QLatin1String("FATHER_ID"));
    const int name = column(QLatin1String("FOLDER_NAME"));
    std::vector<FolderRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back({RoundedId(rs[id].Value()), rs[father].Value(), rs[name].Value()});
    return rows;
}

} // namespace FolderTreeStore
