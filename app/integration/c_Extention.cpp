#include "c_Extention.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

bool c_Extention::Is_ToSPY(const Variant& ext) {
    if (ext.isEmptyOrNull() || ext.toString().isEmpty())
        return false;
    try {
        cDbConnect db;
        db.Connect(gDbPath);
        // Extensions come from file names of any letter case, and the two
        // engines compare texts differently; both sides are folded here.
        ado::Recordset rs = db.OpenTABLE(
            QStringLiteral("t_file_types"),
            Variant(QStringLiteral("UPPER(ftype_ext)=? AND capture_events<>0")), ado::adOpenKeyset,
            {Variant(ext.toString().toUpper())}, QStringLiteral("ftype_id"));
        const bool watched = rs.State() != 0 && !rs.Eof();
        db.CloseConnection();
        return watched;
    } catch (const AppError& e) {
        if (!e.FollowsFailure())
            MsgBox(QStringLiteral("clsExtention.IsToListen: error:") + e.Description() +
                       QStringLiteral("possibly database connection problem or invalid database"),
                   vbOKOnly);
        return false;
    }
}
