#include "c_Extention.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "platform/ado/Recordset.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

namespace {

void tellFailure(const AppError& e) {
    MsgBox(QStringLiteral("clsExtention.IsToListen: error:") + e.Description() +
               QStringLiteral("possibly database connection problem or invalid database"),
           vbOKOnly);
}

// The engines compare texts without regard to case.
QString comparable(const QString& ext) {
    return ext.toCaseFolded();
}

} // namespace

bool c_Extention::Is_ToSPY(const Variant& ext) {
    if (ext.isEmptyOrNull() || ext.toString().isEmpty())
        return false;
    try {
        // A connection of its own for each question: the watcher asks from
        // its own events, between whatever else holds the database.
        cDbConnect db;
        db.Connect(gDbPath);
        // The extension comes from the name of any new file under the
        // watched folders, so it is bound, never pasted.
        ado::Recordset rs =
            db.OpenTABLE(QStringLiteral("t_file_types"),
                         Variant(QStringLiteral("ftype_ext = ? AND capture_events <> 0")),
                         ado::adOpenKeyset, {Variant(ext.toString())}, QStringLiteral("ftype_id"));
        // A table that did not open fails here, as any use of it would.
        const bool watched = !rs.Eof();
        db.CloseConnection();
        return watched;
    } catch (const AppError& e) {
        tellFailure(e);
        return false;
    }
}

bool c_Extention::CapturedExtensions(QSet<QString>& extensions) {
    extensions.clear();
    try {
        cDbConnect db;
        db.Connect(gDbPath);
        ado::Recordset rs = db.OpenTABLE(QStringLiteral("t_file_types"),
                                         Variant(QStringLiteral("capture_events <> 0")),
                                         ado::adOpenForwardOnly, {}, QStringLiteral("ftype_ext"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const Variant ext = rs[QStringLiteral("ftype_ext")].Value();
            if (!ext.isEmptyOrNull())
                extensions.insert(comparable(ext.toString()));
        }
        db.CloseConnection();
        return true;
    } catch (const AppError& e) {
        extensions.clear();
        tellFailure(e);
        return false;
    }
}

bool c_Extention::IsAmong(const QSet<QString>& extensions, const Variant& ext) {
    if (ext.isEmptyOrNull() || ext.toString().isEmpty())
        return false;
    return extensions.contains(comparable(ext.toString()));
}
