// Following renamed files and folders, and the rename log.

#include "cLinkList.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/CurrentUser.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlCondition.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"

#include <QDateTime>

#include <vector>

namespace {

const QString kLinks_cLinkList_rename = QStringLiteral("T_LINKS");
const QString kPath = QStringLiteral("PATH");
const QChar kLikeEscape = QLatin1Char('\\');

// The text as a LIKE pattern that matches only itself: file names may hold
// the wildcards.
QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == kLikeEscape || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += kLikeEscape;
        out += c;
    }
    return out;
}

// The links a path may stand in: under the share root it names the same
// document for every computer, otherwise only for this one.
using LinkScope = ado::SqlCondition;

LinkScope scopeOf(const QString& oldPath, const QString& pathCondition, const Variant& pathValue) {
    if (PathKind(oldPath).toInt() == 2)
        return {pathCondition, {pathValue}};
    return {QStringLiteral("MACHINE=? AND ") + pathCondition, {GetMachineName(), pathValue}};
}

// Runs the changes in one transaction; an error undoes them and goes on to
// the caller.
template <class Change> void inTransaction(cDbConnect& db, Change change) {
    ado::Transaction transaction(db.CNJET);
    change();
    transaction.Commit();
}

} // namespace

void cLinkList::UpdateOnChangePath(Variant& Path_FR, Variant& Path_TO) {
    if (IsMissingValue(Path_FR) || IsMissingValue(Path_TO))
        return;
    Path_FR = Variant(AddBackslash(Path_FR));
    Path_TO = Variant(AddBackslash(Path_TO));
    const QString oldPath = Path_FR.toString();
    const QString newPath = Path_TO.toString();

    const LinkScope scope =
        scopeOf(oldPath, QStringLiteral("PATH LIKE ? ESCAPE '\\'"),
                Variant(QLatin1Char('%') + likeLiteral(oldPath) + QLatin1Char('%')));
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(kLinks_cLinkList_rename, Variant(scope.text), ado::adOpenKeyset, scope.params);
    inTransaction(db, [&] {
        for (; !rs.Eof(); rs.MoveNext()) {
            // The pattern also finds the path further inside other paths;
            // only the ones that begin with it lie under the folder. Names
            // differ by case on this system, so the start compares exactly.
            const QString linkPath = rs[kPath].Value().toString();
            if (!linkPath.startsWith(oldPath))
                continue;
            rs[kPath] = Variant(newPath + linkPath.mid(oldPath.size()));
            rs.Update();
        }
    });
    db.CloseConnection();
}

bool cLinkList::UpdateOnChangeItem(const Variant& ITEM_FR, const Variant& ITEM_TO) {
    if (IsMissingValue(ITEM_FR) || IsMissingValue(ITEM_TO))
        return false;
    const QString oldPath = ITEM_FR.toString();
    const LinkScope scope = scopeOf(oldPath, QStringLiteral("PATH=?"), Variant(oldPath));
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(kLinks_cLinkList_rename, Variant(scope.text), ado::adOpenKeyset, scope.params);
    // The engines compare texts without regard to case; file names do not.
    std::vector<long> rows;
    for (; !rs.Eof(); rs.MoveNext())
        if (rs[kPath].Value().toString() == oldPath)
            rows.push_back(rs.AbsolutePosition());
    if (rows.empty()) {
        db.CloseConnection();
        return false;
    }
    inTransaction(db, [&] {
        for (const long row : rows) {
            rs.setAbsolutePosition(row);
            rs[kPath] = ITEM_TO;
            rs.Update();
        }
    });
    db.CloseConnection();
    return true;
}

void cLinkList::WriteRenamingEvent(QString& PathBef, QString& PathAft) {
    if (PathBef.isEmpty() || PathAft.isEmpty())
        return;
    // Logged with a final separator, files as well as folders.
    PathBef = AddBackslash(Variant(PathBef));
    PathAft = AddBackslash(Variant(PathAft));
    const QDateTime now = QDateTime::currentDateTime();
    const QTime minute(now.time().hour(), now.time().minute());
    cDbConnect db;
    db.Connect(gDbPath);
    db.CNJET.Execute(QStringLiteral("INSERT INTO T_RENAMELOG "
                                    "(PathBefore,PathAfter,DateChanged,UserName,SysUser,Machine) "
                                    "VALUES (?,?,?,?,?,?)"),
                     {Variant(PathBef), Variant(PathAft), Variant::date(now.date(), minute),
                      Variant(gUserName), gWindowsUserName, gComputerName});
    db.CloseConnection();
}

QStringList cLinkList::FollowedLinkPaths() {
    const QString shared = likeLiteral(AddBackslash(Variant(ShareRoot()))) + QLatin1Char('%');
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs =
        db.OpenTABLE(kLinks, Variant(QStringLiteral("MACHINE=? OR PATH LIKE ? ESCAPE '\\'")),
                     ado::adOpenForwardOnly, {GetMachineName(), Variant(shared)}, kPath);
    QStringList paths;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString path = NzString(rs[kPath].Value());
        if (!path.isEmpty())
            paths.append(path);
    }
    db.CloseConnection();
    return paths;
}
