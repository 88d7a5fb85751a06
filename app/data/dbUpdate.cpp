#include "dbUpdate.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "DB_CONNECT.h"
#include "UpgradeSteps.h"
#include "cDbConnect.h"

#include "DataLog.h"
#include "app/foundation/RegistrySettings.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

namespace {

// Runs one step; false when it had work to do and that work failed.
bool runStep(const UpgradeStep& step) {
    QString path;
    if (step.database == UpgradeStep::Log) {
        path = GetLogLocation();
        // Without a log database there is nothing to upgrade there.
        if (path.isEmpty() && !IsSqlProvider(gOleDbProvider))
            return true;
    } else {
        path = GetDbLocation();
    }

    switch (step.kind) {
    case UpgradeStep::AddColumn:
        if (ColumnExists(path, step.table, step.column))
            return true;
        return AddColumn(path, step.table, step.column, step.typeName, step.size,
                         step.defaultValue);
    case UpgradeStep::RenameColumn:
        if (!ColumnExists(path, step.table, step.column))
            return true;
        return RenameColumn(path, step.table, step.oldColumn, step.newColumn, step.typeName,
                            step.size, step.defaultValue);
    case UpgradeStep::ExecuteWhenColumnMissing:
        if (ColumnExists(path, step.table, step.column))
            return true;
        return ExecuteOnDatabase(path, step.statement);
    case UpgradeStep::CreateIndex:
        if (IndexExists(path, step.table, step.index))
            return true;
        return ExecuteOnDatabase(
            path,
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(step.index, step.table, step.column));
    case UpgradeStep::ColumnToText:
        if (!ColumnExists(path, step.table, step.column) ||
            IsTextColumn(path, step.table, step.column))
            return true;
        try {
            ColumnToText(path, step.table, step.column, static_cast<int16_t>(step.size.toInt()));
            return true;
        } catch (const AppError&) {
            noteSwallowed(lcData);
            return false;
        }
    case UpgradeStep::TextIndex:
        // Without the index the search reads the whole table: slower, the
        // same rows. So a database without one is still upgraded.
        try {
            cDbConnect db;
            db.Connect(path);
            db.CNJET.EnsureTextIndex(step.textIndex);
        } catch (const AppError&) {
            noteSwallowed(lcData);
        }
        return true;
    case UpgradeStep::CreateTable: {
        if (TableExists(path, step.table))
            return true;
        bool ok = CreateTableFromDefs(path, step.table, step.defs).toBool();
        if (step.seedPermits)
            SeedPermits();
        for (const QString& row : step.seedRows)
            ok = ExecuteOnDatabase(path, row) && ok;
        return ok;
    }
    }
    return false;
}

// What a step changes, as the summary of the steps that failed names it.
QString stepName(const UpgradeStep& step) {
    QString name = step.table;
    if (step.kind != UpgradeStep::CreateTable)
        name += QLatin1Char('.') +
                (step.kind == UpgradeStep::RenameColumn ? step.newColumn : step.column);
    return name +
           (step.database == UpgradeStep::Log ? QStringLiteral(" (log database)") : QString());
}

} // namespace

bool UpgradeDatabaseSchema(QStringList* failedSteps) {
    // A step that fails is passed over: the upgrade still counts as done, so
    // it does not come back with its boxes at every start. Only an error that
    // stops the upgrade itself makes it run again next time.
    QStringList failed;
    try {
        for (const UpgradeStep& step : UpgradeStepList(IsSqlProvider(gOleDbProvider)))
            if (!runStep(step))
                failed << stepName(step);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
        return false;
    }
    if (failedSteps)
        *failedSteps = failed;
    else if (!failed.isEmpty())
        MsgBox(QStringLiteral("The database upgrade could not make these changes:\n") +
                   failed.join(QLatin1Char('\n')),
               vbExclamation);
    return true;
}

void SeedPermits() {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(QStringLiteral("T_PERMITS"), Variant::null(), ado::adOpenKeyset);
    RequireOpen(rs);
    if (!rs.Eof())
        return;
    struct Role {
        int32_t id;
        const char* hebrew;
        const char* english;
    };
    const Role roles[] = {{1, "אדמיניסטרטור", "Administrator"}, {2, "משתמש רגיל", "General User"}};
    for (const Role& role : roles) {
        rs.AddNew();
        rs["PERMIT_ID"] = Variant(role.id);
        rs["PERMIT_H"] = Variant(QString::fromUtf8(role.hebrew));
        rs["PERMIT_E"] = Variant(QString::fromUtf8(role.english));
        rs.Update();
    }
}
