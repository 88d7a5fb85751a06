/*
 * Builds a parameterised condition that picks opening-log rows by case-exact PATH; each question
 * mark in the text pairs with one entry of params, in order.
 */
#include "HistoryFilter.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/ShellRoutines.h"

ado::SqlCondition BuildHistoryFilter(const QString& path, const QString& computer) {
    ado::SqlCondition where;
    // Names that differ by case are two files.
    if ((gDbKind != 1 && gDbKind != 2) || path.isEmpty())
        return where;
    const bool local = IsLocalDrivePath(path);
    const bool here = IsThisComputer(computer);
    // A path that is not local is compared exactly as given, whatever the computer.
    if (local && here) {
        where.text = QStringLiteral("(EXACTTEXT(PATH)=? OR EXACTTEXT(PATH)=?)");
        where.params = {Variant(path), Variant(MakeDriveSharePath(path, computer))};
    } else {
        where.text = QStringLiteral("EXACTTEXT(PATH)=?");
        where.params = {Variant(local ? ToNetworkPath(path, computer) : path)};
    }
    return where;
}
