/*
 * Brings the main and log databases from the stored schema version to the one this build expects.
 * The upgrade reads that version, drops the steps at or below it and runs the rest in list order;
 * most steps look at the database first, so finished work is not repeated. The new version is
 * written only when no step reported a failure, so an incomplete upgrade starts again from the
 * same version. The stored number also tells whether a newer build has been at the database, which
 * is then refused.
 */
#include "dbUpdate.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "DB_CONNECT.h"
#include "UpgradeSteps.h"
#include "cDbConnect.h"

#include "DataLog.h"
#include "app/foundation/RegistrySettings.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/MsgBox.h"

namespace {

// Takes the reader role's privilege on table.column away, then stores the
// hash of every password the column keeps in the clear, the column widened
// for hashes first; all rows or, on an error, none.
void hashClearSecrets(const QString& path, const QString& table, const QString& column,
                      int16_t size) {
    // Both names go into the text as they are, so they must be plain identifiers. Null rows are
    // left out because they hold no password to hash.
    const QString select =
        QStringLiteral("SELECT * FROM %1 WHERE %2 IS NOT NULL").arg(table, column);
    // Works on its own connection and read-only recordset, both out of scope before the column is
    // altered, and stops at the first value that is not a hash.
    const auto anyClear = [&] {
        cDbConnect db;
        db.Connect(path);
        ado::Recordset rs;
        rs.Open(select, db.CNJET, ado::adOpenForwardOnly, ado::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext())
            if (!crypto::IsPasswordHash(rs[column].Value().toString()))
                return true;
        return false;
    };
    {
        // A reader role made before the column was secret may read it.
        cDbConnect db;
        db.Connect(path);
        // Done before the early return below, so a column that already holds only hashes is hidden
        // from the role too.
        db.CNJET.HideSecretColumns(table);
    }
    if (!anyClear())
        return;
    // A hash can be longer than the password it replaces, so the column must be wide enough before
    // the first Update. This happens ahead of the transaction, not within it.
    WidenTextColumn(path, table, column, size);
    cDbConnect db;
    db.Connect(path);
    ado::Transaction trans(db.CNJET);
    ado::Recordset rs;
    rs.Open(select, db.CNJET, ado::adOpenKeyset, ado::adLockOptimistic);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString stored = rs[column].Value().toString();
        // Hashes and clear values can be mixed in one column. Hashing a hash again would leave a
        // value the user's password no longer matches.
        if (crypto::IsPasswordHash(stored))
            continue;
        // A blank password is none, as a typed one is.
        rs[column] =
            stored.trimmed().isEmpty() ? Variant::null() : Variant(crypto::HashPassword(stored));
        rs.Update();
    }
    trans.Commit();
}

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

    // In the cases that test first, true also means that nothing was left to do: the thing to add
    // is there already, or the thing to rename or drop is gone.
    switch (step.kind) {
    case UpgradeStep::AddColumn:
        if (ColumnExists(path, step.table, step.column))
            return true;
        return AddColumn(path, step.table, step.column, step.typeName, step.size,
                         step.defaultValue);
    case UpgradeStep::RenameColumn:
        // The test looks at step.column while the rename starts from step.oldColumn, so a rename
        // step has to fill in both.
        if (!ColumnExists(path, step.table, step.column))
            return true;
        return RenameColumn(path, step.table, step.oldColumn, step.newColumn, step.typeName,
                            step.size, step.defaultValue);
    case UpgradeStep::ExecuteWhenColumnMissing:
        // The column serves as the sign that the statement has run, so the statement has to create
        // it; otherwise it runs again at the next attempt.
        if (ColumnExists(path, step.table, step.column))
            return true;
        return ExecuteOnDatabase(path, step.statement);
    case UpgradeStep::CreateIndex:
        if (IndexExists(path, step.table, step.index))
            return true;
        return ExecuteOnDatabase(
            path,
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(step.index, step.table, step.column));
    case UpgradeStep::DropIndex:
        if (!IndexExists(path, step.table, step.index))
            return true;
        return ExecuteOnDatabase(path, QStringLiteral("DROP INDEX %1").arg(step.index));
    case UpgradeStep::ColumnToText:
        if (!ColumnExists(path, step.table, step.column) ||
            IsTextColumn(path, step.table, step.column))
            return true;
        // The conversion reports trouble by throwing, not by a result. The error is turned into a
        // failed step here so that the remaining steps still run.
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
        // True after an error as well, so a missing text index neither appears among the failures
        // nor holds the schema version back.
        return true;
    case UpgradeStep::HashSecrets:
        // A table made later than this version has hashes only.
        if (!TableExists(path, step.table) || !ColumnExists(path, step.table, step.column))
            return true;
        try {
            hashClearSecrets(path, step.table, step.column,
                             static_cast<int16_t>(step.size.toInt()));
            return true;
        } catch (const AppError&) {
            noteSwallowed(lcData);
            return false;
        }
    case UpgradeStep::DialectFunctions:
        try {
            cDbConnect db;
            db.Connect(path);
            db.CNJET.MakeDialectFunctions();
            return true;
        } catch (const AppError&) {
            noteSwallowed(lcData);
            return false;
        }
    case UpgradeStep::CreateTable: {
        // An existing table ends the step before any seeding, so the first rows are not added a
        // second time.
        if (TableExists(path, step.table))
            return true;
        bool ok = CreateTableFromDefs(path, step.table, step.defs).toBool();
        // An error from here is not caught in this function: it ends the whole run instead of
        // marking this one step as failed.
        if (step.seedPermits)
            SeedPermits();
        // The call stands left of &&, so each row is tried even after an earlier failure, while ok
        // stays false once anything has failed.
        for (const QString& row : step.seedRows)
            ok = ExecuteOnDatabase(path, row) && ok;
        return ok;
    }
    }
    // Reached only by a kind without a case above, which counts as failed.
    return false;
}

// What a step changes, as the summary of the steps that failed names it.
QString stepName(const UpgradeStep& step) {
    if (step.kind == UpgradeStep::DialectFunctions)
        return QStringLiteral("the server's functions of lists and reports");
    QString name = step.table;
    // A column C of table T_A in the log database reads "T_A.C (log database)"; a created table is
    // given by its bare name, and a renamed column by its new name.
    if (step.kind != UpgradeStep::CreateTable)
        name += QLatin1Char('.') +
                (step.kind == UpgradeStep::RenameColumn ? step.newColumn : step.column);
    return name +
           (step.database == UpgradeStep::Log ? QStringLiteral(" (log database)") : QString());
}

const QString kVersionTable = QStringLiteral("T_SCHEMA");

void storeSchemaVersion(int version) {
    cDbConnect db;
    db.Connect(GetDbLocation());
    if (!TableExists(GetDbLocation(), kVersionTable))
        db.CNJET.Execute(QStringLiteral("CREATE TABLE ") + kVersionTable +
                         QStringLiteral(" (SCHEMA_VERSION INT NOT NULL)"));
    // Delete and insert are committed together. An empty table reads as version 0, which would put
    // all steps above version 0 on the list again.
    ado::Transaction transaction(db.CNJET);
    db.CNJET.Execute(QStringLiteral("DELETE FROM ") + kVersionTable);
    db.CNJET.Execute(QStringLiteral("INSERT INTO ") + kVersionTable +
                         QStringLiteral(" (SCHEMA_VERSION) VALUES (?)"),
                     {Variant(int32_t(version))});
    transaction.Commit();
}

} // namespace

QStringList RunUpgradeSteps(const std::vector<UpgradeStep>& steps) {
    QStringList failed;
    // A false result is only noted and the loop goes on; an AppError that leaves runStep ends the
    // loop, and the names gathered so far are lost with it.
    for (const UpgradeStep& step : steps)
        if (!runStep(step))
            failed << stepName(step);
    return failed;
}

int StoredSchemaVersion() {
    // Databases of the builds before the version was kept have none.
    if (!TableExists(GetDbLocation(), kVersionTable))
        return 0;
    cDbConnect db;
    db.Connect(GetDbLocation());
    ado::RowReader rows(db.CNJET,
                        QStringLiteral("SELECT Max(SCHEMA_VERSION) FROM ") + kVersionTable);
    // Max over an empty table still returns one row, holding Null, so having a row is not enough:
    // HasValue turns that case into 0 too.
    const Variant stored = rows.Next() ? rows.Value(0) : Variant();
    return HasValue(stored) ? stored.toInt() : 0;
}

namespace {

QString newerSchemaText(const QString& shown, int stored) {
    return QStringLiteral("The database %1 was brought to schema version %2 by a newer version of "
                          "the program; this version reads up to schema version %3 and does not "
                          "open it. Use the newer version.")
        .arg(shown)
        .arg(stored)
        .arg(CurrentSchemaVersion());
}

} // namespace

// Reads through the caller's connection instead of the configured location, so a database can be
// judged before it is adopted. A missing version table shows as a failed query and counts as
// version 0, which is not refused.
QString NewerSchemaRefusal(ado::Connection& cn, const QString& shown) {
    int stored = 0;
    try {
        ado::RowReader rows(cn, QStringLiteral("SELECT Max(SCHEMA_VERSION) FROM ") + kVersionTable);
        const Variant value = rows.Next() ? rows.Value(0) : Variant();
        stored = HasValue(value) ? value.toInt() : 0;
    } catch (const AppError&) {
        // Made before the version was kept: no table of it.
        noteSwallowed(lcData);
    }
    return stored > CurrentSchemaVersion() ? newerSchemaText(shown, stored) : QString();
}

bool IsNewerSchema() {
    try {
        return StoredSchemaVersion() > CurrentSchemaVersion();
    } catch (const AppError&) {
        noteSwallowed(lcData);
        return false;
    }
}

bool UpgradeDatabaseSchema(QStringList* failedSteps) {
    // A step that fails is passed over and the others are made; the version
    // stays where it was, so the next start tries again what is missing.
    QStringList failed;
    const int current = CurrentSchemaVersion();
    try {
        const int stored = StoredSchemaVersion();
        // Tested before any step runs, so a database of a newer build is left unchanged.
        if (stored > current) {
            MsgBox(newerSchemaText(
                       IsSqlProvider(gOleDbProvider)
                           ? QStringLiteral("\"%1\" on %2").arg(gSqlDatabaseName, gSqlServerName)
                           : GetDbLocation(),
                       stored),
                   vbExclamation);
            return false;
        }
        if (stored == current)
            return true;
        std::vector<UpgradeStep> steps = UpgradeStepList(IsSqlProvider(gOleDbProvider));
        // With 3 stored, steps of version 3 and below go and those from 4 up stay, in their order.
        std::erase_if(steps, [stored](const UpgradeStep& step) { return step.version <= stored; });
        failed = RunUpgradeSteps(steps);
        if (failed.isEmpty())
            storeSchemaVersion(current);
    } catch (const AppError& e) {
        MsgBoxError(e, QString(), vbOKOnly);
        return false;
    }
    // Failed steps still end in true, since the database can be opened without them. The caller's
    // list is written only here; the earlier returns leave it untouched.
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
    // One existing row is enough to leave the table alone, so roles that were edited are not
    // overwritten or doubled.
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
