#include "HistoryFilter.h"

#include "app/data/ConnectionGlobals.h"
#include "app/foundation/ShellRoutines.h"

ado::SqlCondition BuildHistoryFilter(const QString& path, const QString& computer) {
    ado::SqlCondition where;
    if ((gDbKind != 1 && gDbKind != 2) || path.isEmpty())
        return where;
    const bool local = IsLocalDrivePath(path);
    const bool here = IsThisComputer(computer);
    if (local && here) {
        where.text = QStringLiteral("(PATH=? OR PATH=?)");
        where.params = {Variant(path), Variant(MakeDriveSharePath(path, computer))};
    } else {
        where.text = QStringLiteral("PATH=?");
        where.params = {Variant(local ? ToNetworkPath(path, computer) : path)};
    }
    return where;
}
