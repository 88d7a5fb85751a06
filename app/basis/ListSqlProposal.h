#pragma once

#include <QString>

#include <optional>

class ComboCtl;

// The value list proposed for a field that takes its values from a managed
// list: the list's key and name columns, rows with a name, by name.
struct ListSqlProposal {
    QString tblName;
    QString ValueField;
    QString DescrField;
    QString sqlselect;
};

// The proposal for a managed list's table; none when the list has no row,
// names no key or name column, or its statement does not open (the
// database's error is shown then).
std::optional<ListSqlProposal> ProposeListSql(const QString& table);

// Fills the combo with the managed lists: key the table, text the list name,
// in the order of the table names.
void LoadExistingLists(ComboCtl& combo);

// True when the text is a single read-only SELECT that opens and holds
// nothing the other engine reads otherwise (on the file dates between #
// signs, on a server E'…' texts); otherwise the reason is shown, then
// "sorry, provided sql expression not pass validation".
bool CheckListSql(const QString& sql);
