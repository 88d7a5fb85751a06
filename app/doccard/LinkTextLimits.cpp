#include "LinkTextLimits.h"

#include "DocCardLog.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

namespace {

// A long (memo) column holds any text the box can take.
int roomOf(const ado::Field& column) {
    if (column.Attributes() & ado::adFldLong)
        return 0;
    return static_cast<int>(column.DefinedSize());
}

} // namespace

LinkTextLimits ReadLinkTextLimits() {
    LinkTextLimits limits;
    cDbConnect db;
    try {
        if (!db.Connect(gDbPath).toBool())
            return limits;
        ado::Recordset rs = db.OpenSQLRS(
            QStringLiteral("SELECT NAME, PATH, NOTE FROM T_LINKS WHERE 1=0"), ado::adOpenStatic);
        if (rs.State() == ado::adStateOpen) {
            limits.name = roomOf(rs["NAME"]);
            limits.path = roomOf(rs["PATH"]);
            limits.note = roomOf(rs["NOTE"]);
        }
    } catch (const AppError&) {
        noteSwallowed(lcDocCard);
        // Without the sizes the boxes take any length; the save says what
        // does not fit.
    }
    db.CloseConnection();
    return limits;
}
