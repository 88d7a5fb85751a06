/*
 * Maintains the authors in T_AUTHORS through ADO recordsets, with currAuId and currAuName as the
 * state that calls share. Add fills both, Save writes the name to the row with that id, and Del
 * sets the id, so a caller renames an author by setting the two and calling Save. Save and Del
 * fetch their row through authorRow and change it in place. Before Del touches the row it looks
 * for links, may ask the user, and asks for the right to delete.
 */
#include "C_Authors.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/KeyCounter.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"

#include "CardsLog.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

#include <QSet>

namespace {

// Nine characters, which leaves Get_NewName room for a number in brackets within kNameLength.
const QString kNewName = QStringLiteral("new autor");

bool isBlank(const Variant& v) {
    return !HasValue(v) || IsBlankString(v);
}

ado::Connection openMainDb() {
    return cDbConnect::OpenMainOrRaise(QStringLiteral("C_Authors"));
}

// The row of one author, open for change.
ado::Recordset authorRow(const ado::Connection& cn, const Variant& id) {
    ado::Recordset rs;
    // The key is bound as a 32-bit whole number, so 12.7 would look up 12. The keyset cursor with
    // optimistic locking lets callers update or delete the row; they test Eof first, since an
    // unknown id gives no row.
    rs.Open(QStringLiteral("SELECT * FROM T_AUTHORS WHERE auId=?"), cn,
            ado::Params{Variant(static_cast<int32_t>(NzDouble(id)))}, ado::adOpenKeyset,
            ado::adLockOptimistic);
    return rs;
}

} // namespace

std::vector<C_Authors::Row> C_Authors::List() {
    std::vector<Row> rows;
    cDbConnect db;
    if (!db.Connect(gDbPath).toBool())
        return rows;
    // auId breaks ties, so authors who share a name keep a steady order.
    ado::Recordset rs =
        db.OpenSQLRS(QStringLiteral("SELECT auId, auName FROM T_AUTHORS ORDER BY auName, auId"),
                     ado::adOpenForwardOnly);
    RequireOpen(rs);
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(Row{rs["auId"].Value().toInt(), NzString(rs["auName"].Value())});
    return rows;
}

bool C_Authors::Add(const Variant& name) {
    try {
        ado::Connection cn = openMainDb();
        ado::Recordset rs;
        // The whole table is opened because the recordset serves twice: Get_NewName walks its
        // names, then AddNew appends to it.
        rs.Open(QStringLiteral("T_AUTHORS"), cn, ado::adOpenKeyset, ado::adLockOptimistic,
                ado::adCmdTableDirect);
        RequireOpen(rs);
        currAuName = isBlank(name) ? Variant(Get_NewName(rs, QStringLiteral("auName"))) : name;
        // Counted with the row: a deleted author's key is never handed out again.
        ado::Transaction transaction(cn);
        // Take gets the same connection as the recordset, so that the counter's step and the new
        // row belong to one transaction.
        const int32_t id =
            KeyCounter::Take(cn, QStringLiteral("T_AUTHORS"), QStringLiteral("auId"));
        rs.AddNew();
        rs["auId"] = Variant(id);
        rs["auName"] = BlankToNull(currAuName);
        // Set before Update, so after a false result currAuId and currAuName may describe a row
        // that was not stored.
        currAuId = rs["auId"].Value();
        rs.Update();
        transaction.Commit();
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcCards);
        return false;
    }
}

QString C_Authors::Get_NewName(ado::Recordset& rs, const QString& column) {
    // The names are compared as the database compares them: without case.
    QSet<QString> taken;
    bool anyRow = false;
    if (!rs.Eof()) {
        rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) {
            anyRow = true;
            taken.insert(NzString(rs[column].Value()).toCaseFolded());
        }
    }
    QString candidate = kNewName;
    // One existing row is enough to bring in the number, even when the plain name is free: with
    // only "Smith" the result is "new autor (1)". With "new autor (1)" and "New Autor (2)" the
    // loop passes both and stops at "new autor (3)".
    if (anyRow) {
        int counter = 1;
        candidate = QStringLiteral("%1 (%2)").arg(kNewName).arg(counter);
        while (taken.contains(candidate.toCaseFolded()))
            candidate = QStringLiteral("%1 (%2)").arg(kNewName).arg(++counter);
    }
    // Even a ten-digit counter gives 22 characters, so the cut matters only if kNewName grows.
    return candidate.left(kNameLength);
}

bool C_Authors::Save() {
    if (isBlank(currAuName)) {
        MsgBox(QStringLiteral("Please input valid author name"), vbExclamation);
        return false;
    }
    if (!currAuId.isNumeric()) {
        MsgBox(QStringLiteral("Fault, author id not accepted by save subroutine"), vbCritical);
        return false;
    }
    ado::Connection cn = openMainDb();
    ado::Recordset rs = authorRow(cn, currAuId);
    if (!rs.Eof()) {
        rs["auName"] = BlankToNull(currAuName);
        rs.Update();
    }
    return true;
}

bool C_Authors::Del(const Variant& id) {
    if (isBlank(id) || !id.isNumeric()) {
        MsgBox(QStringLiteral("Fault, author id not accepted by delete subroutine"), vbCritical);
        return false;
    }
    // Set before the questions, so currAuId names this author even when the delete is then
    // cancelled.
    currAuId = id;
    // The box appears only when links exist, because the && stops at a false UsedInLinks.
    if (UsedInLinks(static_cast<int32_t>(NzDouble(id))) &&
        MsgBox(QStringLiteral("Author in use in some links, continue with delete"),
               vbExclamation | vbOKCancel) == vbCancel)
        return false;
    // Asked here too: the user may have changed while the question was open.
    if (!UserRights::Ask(RightsCommand::DeleteAuthor))
        return false;
    ado::Connection cn = openMainDb();
    ado::Recordset rs = authorRow(cn, currAuId);
    if (!rs.Eof())
        rs.Delete();
    return true;
}

bool C_Authors::UsedInLinks(int32_t id) {
    ado::Connection cn = openMainDb();
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE AuthorId=?"), cn,
            ado::Params{Variant(id)}, ado::adOpenForwardOnly, ado::adLockReadOnly);
    return !rs.Eof();
}
