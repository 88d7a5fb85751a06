/*
 * Adds, reads, saves and renames single rows of T_FOLDERS, carrying values between a FOLDER record
 * and its row. The functions that take a record open their own connection on gDbPath, so calls
 * share nothing but the database. Adding generates a free name itself and runs in one transaction;
 * saving and renaming take the name in the record and first pass it through checkSiblingNames. A
 * missing or taken name is reported in a message box here, and the caller gets only the result.
 */
#include "T_FOLDER.h"

#include "DbIds.h"
#include "ItemNames.h"
#include "LinkListStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/KeyCounter.h"
#include "app/data/LockWait.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QDate>

namespace {

const QString kTable = QStringLiteral("T_FOLDERS");
const QString kNewFolder = QStringLiteral("New Folder");

// Text of blanks counts as not given, just like a value that is absent.
bool isGiven(const Variant& name) {
    return HasValue(name) && !IsBlankString(name);
}

// Parents compare after the empty-to-null conversion: null, empty and 0 are
// all the top level.
bool sameParent(const Variant& a, const Variant& b) {
    return ToDbValue(a, true) == ToDbValue(b, true);
}

// The comparison is exact, so "New folder" and "New Folder" may stand side by side. A row without
// a name matches nothing.
bool sameName(const Variant& stored, const Variant& name) {
    return HasValue(stored) && stored.toString() == name.toString();
}

// Numeric ids are compared as doubles, so the same id held in two numeric types still matches;
// other values fall back on Variant's own comparison.
bool sameFolderId(const Variant& a, const Variant& b) {
    if (a.isNumeric() && b.isNumeric())
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Keeps blank text out of the columns: it is stored as null, and other values pass unchanged.
Variant orNull(const Variant& v) {
    return HasValue(v) && !IsBlankString(v) ? v : Variant::null();
}

// The sibling check of a save or rename: false after the message when
// another folder under the same parent bears the record's name.
enum class NameCheck { Free, EmptyTable, Taken };

// Reads the whole table twice through one static cursor: the first pass finds the folder's stored
// parent, the second looks for the name under that parent. Callers go on only with Free;
// EmptyTable stops them as well, but without a message.
NameCheck checkSiblingNames(cDbConnect& cn, const FOLDER& folder) {
    ado::Recordset rs = cn.OpenTABLE(kTable, Variant(), ado::adOpenStatic);
    // Both ends at once means there are no rows, and MoveFirst below needs one.
    if (rs.Bof() && rs.Eof())
        return NameCheck::EmptyTable;
    // The parent is the stored row's; the record's own FATHER_ID is not used.
    Variant parent;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        if (sameFolderId(rs[QStringLiteral("FOLDER_ID")].Value(), folder.FOLDER_ID)) {
            parent = rs[QStringLiteral("FATHER_ID")].Value();
            break;
        }
    }
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // The folder's own row is left out, so saving it under an unchanged name is not taken for
        // a clash.
        if (sameParent(rs[QStringLiteral("FATHER_ID")].Value(), parent) &&
            !sameFolderId(rs[QStringLiteral("FOLDER_ID")].Value(), folder.FOLDER_ID) &&
            sameName(rs[QStringLiteral("FOLDER_NAME")].Value(), folder.FOLDER_NAME)) {
            MsgBox(LangText(109), vbExclamation);
            return NameCheck::Taken;
        }
    }
    rs.Close();
    return NameCheck::Free;
}

// The id is bound as a parameter, not put into the condition's text. Callers choose the cursor:
// forward-only for reading once, keyset where the row is updated.
ado::Recordset openFolderRow(cDbConnect& cn, const Variant& folderId, int cursorType) {
    return cn.OpenTABLE(kTable, QStringLiteral("FOLDER_ID=?"), cursorType,
                        ado::Params{IdParam(folderId)});
}

} // namespace

// Tries one candidate at a time against the rows. With siblings stored in the order "New Folder
// (1)", "New Folder", the second row rejects the plain name, the first then rejects "(1)", and a
// full pass without a match leaves "New Folder (2)".
Variant MakeUniqueFolderName(ado::Recordset& rs, const QString& nameField,
                             const Variant& parentId) {
    if (rs.Bof() && rs.Eof())
        return Variant(kNewFolder);
    QString candidate = kNewFolder;
    int counter = 0;
    rs.MoveFirst();
    while (!rs.Eof()) {
        if (sameParent(rs[QStringLiteral("FATHER_ID")].Value(), parentId) &&
            sameName(rs[nameField].Value(), Variant(candidate))) {
            ++counter;
            candidate =
                kNewFolder + QStringLiteral(" (") + QString::number(counter) + QStringLiteral(")");
            // The new candidate may belong to a row already passed, so the scan starts over. It
            // ends because each restart uses up a candidate that some row bears, and no candidate
            // comes twice.
            rs.MoveFirst();
            continue;
        }
        rs.MoveNext();
    }
    return Variant(candidate);
}

QString ParentGoneText() {
    return QStringLiteral("The folder the new folder was to be added under was deleted meanwhile; "
                          "nothing was stored.");
}

int32_t InsertFolderRecord(FOLDER& folder) {
    if (!UserRights::Ask(RightsCommand::AddFolder))
        return 0;
    // The name handed in only has to be present; the generated one replaces it below.
    if (!isGiven(folder.FOLDER_NAME)) {
        MsgBox(LangText(106), vbExclamation);
        return 0;
    }
    cDbConnect cn;
    cn.Connect(gDbPath);
    // Spans the parent's lock, the name scan, the key and the new row, so they are committed or
    // undone together.
    ado::Transaction transaction(cn.CNJET);
    // The parent is held until the row is stored, as a link's folder is: a
    // folder under one deleted meanwhile would be in no folder of the tree.
    if (NzDouble(folder.FATHER_ID) != 0 &&
        !LinkListStore::LockFolderForNewLinks(cn.CNJET, folder.FATHER_ID)) {
        // Ends the transaction before the box opens, so it does not stay open while the user
        // reads.
        transaction.Rollback();
        MsgBox(ParentGoneText(), vbExclamation);
        return 0;
    }
    ado::Recordset rs = cn.OpenTABLE(kTable, Variant(), ado::adOpenKeyset);
    // Needs the whole table, unfiltered; the same recordset then takes the new row, and AddNew
    // does not depend on where the scan left it.
    folder.FOLDER_NAME = MakeUniqueFolderName(rs, QStringLiteral("FOLDER_NAME"), folder.FATHER_ID);
    // Counted with the row: a deleted folder's key is never handed out again.
    const int32_t id = KeyCounter::Take(cn.CNJET, kTable, QStringLiteral("FOLDER_ID"));
    rs.AddNew();
    rs[QStringLiteral("FOLDER_ID")] = Variant(id);
    rs[QStringLiteral("FATHER_ID")] = orNull(folder.FATHER_ID);
    rs[QStringLiteral("FOLDER_NAME")] = folder.FOLDER_NAME;
    rs[QStringLiteral("DATE_OPEN")] = Variant(QDate::currentDate());
    rs[QStringLiteral("Description")] = Variant::null();
    folder.FOLDER_ID = rs[QStringLiteral("FOLDER_ID")].Value();
    rs.Update();
    transaction.Commit();
    rs.Close();
    return RoundedId(folder.FOLDER_ID);
}

bool ReadFolderRecord(FOLDER& folder) {
    // Without an id there is no row to look for, and the record stays untouched.
    if (!isGiven(folder.FOLDER_ID))
        return false;
    cDbConnect cn;
    cn.Connect(gDbPath);
    ado::Recordset rs = openFolderRow(cn, folder.FOLDER_ID, ado::adOpenForwardOnly);
    if (!rs.Eof()) {
        folder.FATHER_ID = rs[QStringLiteral("FATHER_ID")].Value();
        folder.FOLDER_NAME = rs[QStringLiteral("FOLDER_NAME")].Value();
        folder.DATE_OPEN = rs[QStringLiteral("DATE_OPEN")].Value();
        folder.SCAN_STORE = rs[QStringLiteral("SCAN_STORE")].Value();
        folder.Description = rs[QStringLiteral("Description")].Value();
    }
    // True also when the row is gone: callers take the record as read.
    return true;
}

bool WriteFolderRecord(FOLDER& folder) {
    if (!isGiven(folder.FOLDER_NAME)) {
        MsgBox(LangText(108), vbExclamation);
        return false;
    }
    if (const QString why = InvalidItemNameReason(NzString(folder.FOLDER_NAME)); !why.isEmpty()) {
        MsgBox(why, vbExclamation);
        return false;
    }
    cDbConnect cn;
    cn.Connect(gDbPath);
    // The parent is not among the fields written below, so a save never moves a folder; that fits
    // the check, which goes by the stored parent.
    if (checkSiblingNames(cn, folder) != NameCheck::Free)
        return false;
    ado::Recordset rs = openFolderRow(cn, folder.FOLDER_ID, ado::adOpenKeyset);
    if (!rs.Eof()) {
        rs[QStringLiteral("FOLDER_NAME")] = folder.FOLDER_NAME;
        Variant description = BlankToNull(folder.Description);
        const long size = rs[QStringLiteral("Description")].DefinedSize();
        // Text longer than the column is cut to fit: with a defined size of 50, a description of
        // 60 characters keeps its first 50. A size of 0 or less gives no limit to cut to.
        if (description.isString() && size > 0 && description.toString().size() > size)
            description = Variant(description.toString().left(int(size)));
        rs[QStringLiteral("Description")] = description;
        rs[QStringLiteral("DATE_OPEN")] = orNull(folder.DATE_OPEN);
        rs[QStringLiteral("SCAN_STORE")] = orNull(folder.SCAN_STORE);
        rs.Update();
    }
    // True also when the row vanished before the write.
    return true;
}

bool UpdateName(FOLDER& folder) {
    if (!isGiven(folder.FOLDER_NAME)) {
        MsgBox(LangText(108), vbExclamation);
        return false;
    }
    if (const QString why = InvalidItemNameReason(NzString(folder.FOLDER_NAME)); !why.isEmpty()) {
        MsgBox(why, vbExclamation);
        return false;
    }
    try {
        // A lock held elsewhere asks Retry or Cancel: the typed name is not
        // lost to a few seconds' wait.
        bool stored = false;
        // The block may run more than once, so each attempt connects anew and repeats the name
        // check: a sibling may have taken the name during the wait.
        WriteAskingAfterLockWaits(QStringLiteral("the folder's new name"), [&] {
            cDbConnect cn;
            cn.Connect(gDbPath);
            if (checkSiblingNames(cn, folder) != NameCheck::Free)
                return;
            ado::Recordset rs = openFolderRow(cn, folder.FOLDER_ID, ado::adOpenKeyset);
            if (rs.Eof())
                return;
            rs[QStringLiteral("FOLDER_NAME")] = ToDbValue(folder.FOLDER_NAME, true);
            rs.Update();
            // Set only after Update, so a taken name or a missing row leaves it false.
            stored = true;
        });
        return stored;
    } catch (const AppError& e) {
        // An AppError ends here as a box and false; the other functions of this file let it reach
        // their caller.
        MsgBoxError(e, QStringLiteral("clsFolder.UpdateName... error: "), vbOKOnly);
        return false;
    }
}
