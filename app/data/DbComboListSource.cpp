#include "DbComboListSource.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "cDbConnect.h"

#include "app/foundation/ValueConversions.h"
#include "app/widgets/ComboCtl.h"
#include "platform/ui/MsgBox.h"

void DbComboListSource::open(const QString& sql) {
    if (!gActivePlug)
        gActivePlug = std::make_shared<clsConnectPlug>();
    m_connect.Connect(*gActivePlug);
    m_connect.sql = sql;
    m_rows = m_connect.OpenReadOnlyRecordset(ado::adOpenForwardOnly);
}

bool DbComboListSource::atEnd() {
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
        cDbConnect db;
        db.Connect(gDbPath);
        ado::Recordset rs = db.OpenSQLRS(sql, ado::adOpenForwardOnly);
        combo.Clear();
        RequireOpen(rs);
        for (; !rs.Eof(); rs.MoveNext())
            combo.AddItem(Variant(NzString(rs[keyColumn].Value())),
                          NzString(rs[textColumn].Value()));
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
    }
}
