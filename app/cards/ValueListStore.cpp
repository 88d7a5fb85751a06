#include "ValueListStore.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"

namespace ValueListStore {

void ReadPairs(const QString& sql, const QString& keyField, const QString& textField,
               const std::function<void(const QString& key, const QString& text)>& add) {
    clsConnect cn;
    ConnectActive(cn);
    cn.sql = sql;
    ado::Recordset rs = cn.OpenReadOnlyRecordset(ado::adOpenForwardOnly);
    RequireOpen(rs);
    const ado::Field key = rs[keyField];
    const ado::Field text = rs[textField];
    for (; !rs.Eof(); rs.MoveNext())
        add(NzString(key.Value()), NzString(text.Value()));
}

} // namespace ValueListStore
