/*
 * Builds a value list's SELECT from a table's metadata and checks statements by trying them on the
 * active connection. A proposal that cannot be made comes back as none, with a message only when
 * reading the metadata fails, while a typed statement that is refused is always explained.
 */
#include "ListSqlProposal.h"

#include "BasisMetadata.h"

#include "app/cards/clsList1.h"
#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/SqlGuards.h"
#include "app/data/clsDbWorks.h"
#include "app/widgets/ComboCtl.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

namespace {

// Tries the statement on a connection of its own; explain decides whether a failure is shown.
bool opens(const QString& sql, bool explain) {
    clsDbWorks works;
    ConnectActive(works.objConnect);
    works.setSql(sql);
    if (works.ValidateSqlExpression())
        return true;
    if (explain)
        MsgBox(QStringLiteral("sorry, provided sql expression not pass validation"), vbCritical);
    return false;
}

} // namespace

std::optional<ListSqlProposal> ProposeListSql(const QString& table) {
    std::optional<BasisMetadata::TableDef> def;
    try {
        def = BasisMetadata::ReadTableDef(table);
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
        return std::nullopt;
    }
    if (!def)
        return std::nullopt;
    ListSqlProposal p;
    // The metadata's spelling of the name; the statement below uses the caller's.
    p.tblName = def->table;
    p.ValueField = def->primaryKeyField;
    p.DescrField = def->descriptionField;
    // Names only: the proposal becomes a stored statement.
    if (!SqlGuards::IsIdentifier(table) || !SqlGuards::IsIdentifier(p.ValueField) ||
        !SqlGuards::IsIdentifier(p.DescrField))
        return std::nullopt;
    // Table t_city with key id and description name gives "select id,name from t_city where name
    // is not null order by name".
    p.sqlselect = QStringLiteral("select ") + p.ValueField + QLatin1Char(',') + p.DescrField +
                  QStringLiteral(" from ") + table + QStringLiteral(" where ") + p.DescrField +
                  QStringLiteral(" is not null order by ") + p.DescrField;
    if (!opens(p.sqlselect, false))
        return std::nullopt;
    return p;
}

void LoadExistingLists(ComboCtl& combo) {
    clsList1 lists;
    lists.LoadList(BasisMetadata::Sql::ManagedTables(), QStringLiteral("TABLE"),
                   QStringLiteral("table_description"));
    // Cleared after loading, so a load that raises leaves the old entries.
    combo.Clear();
    lists.FillComboCtl(combo, false);
}

bool CheckListSql(const QString& sql) {
    // A list stays when the installation moves between the engines: what
    // one engine alone reads is refused here, where it is typed.
    const QString why = SqlGuards::OneEngineFormRefusal(sql, gDbKind == 2 ? ado::SqlDialect::TSql
                                                                          : ado::SqlDialect::Jet);
    // A refused form shows its reason, then the general message, and is not tried on the database.
    if (!why.isEmpty()) {
        MsgBox(why, vbExclamation);
        MsgBox(QStringLiteral("sorry, provided sql expression not pass validation"), vbCritical);
        return false;
    }
    return opens(sql, true);
}
