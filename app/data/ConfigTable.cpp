/*
 * Reads single settings from T_CONFIG and keeps the checked prefix in gCharPrefix, which stays
 * empty until LoadCharPrefix has run and is emptied again by the globals reset.
 */
#include "ConfigTable.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "cDbConnect.h"

#include "app/foundation/ValueConversions.h"
#include "platform/core/GlobalsReset.h"
#include "platform/ui/MsgBox.h"

QString gCharPrefix;

Variant GetConfigValue(const QString& configName) {
    try {
        cDbConnect db;
        db.Connect(gDbPath);
        // The name is bound, never pasted into the statement.
        ado::Recordset rs = db.OpenTABLE(QStringLiteral("T_CONFIG"), QStringLiteral("ConfigName=?"),
                                         ado::adOpenForwardOnly, {Variant(configName)});
        RequireOpen(rs);
        if (rs.Eof())
            return Variant();
        rs.MoveFirst();
        const Variant val = rs["Val"].Value();
        // Keeps a row whose value is Null distinct from an absent row, which gives an empty
        // Variant.
        return val.isNull() ? Variant::null() : val;
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly, ui::AppTitle());
        return Variant();
    }
}

// The prefix goes into SQL text outside the quotes, so only letters pass: "N" does, "N'" does not,
// and an empty prefix does.
bool IsSafeCharPrefix(const QString& prefix) {
    if (prefix.size() > 2)
        return false;
    for (QChar c : prefix)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

void LoadCharPrefix() {
    const QString prefix = NzString(GetConfigValue(QStringLiteral("CharPrefix")));
    // A refused prefix clears the earlier one.
    gCharPrefix = IsSafeCharPrefix(prefix) ? prefix : QString();
}

void ResetConfigTableGlobals() {
    gCharPrefix.clear();
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetConfigTableGlobals);
