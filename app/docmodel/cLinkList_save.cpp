// Adding, validating and saving the current link record.

#include "cLinkList.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <optional>

namespace {

const QString kLinks_cLinkList_save = QStringLiteral("T_LINKS");
constexpr int kSaveRetries = 11;
constexpr int kRetryTimeoutSeconds = 15;

bool isMultipleStep(const AppError& e) {
    return static_cast<int32_t>(e.Number()) == static_cast<int32_t>(ado::errMultipleStep);
}

} // namespace

Variant cLinkList::GetNewID() {
    cDbConnect db;
    db.Connect(gDbPath);
    ado::Recordset rs = db.OpenSQLRS(QStringLiteral("SELECT Max(LINK_ID) AS MAX_ID FROM T_LINKS;"),
                                     ado::adOpenForwardOnly);
    const Variant largest = rs["MAX_ID"].Value();
    db.CloseConnection();
    if (!HasValue(largest))
        return Variant(int32_t(1));
    return Variant(static_cast<int32_t>(largest.toLongLong() + 1));
}

bool cLinkList::Validate() {
    try {
        if (!CustomFields)
            throw AppError(91, QStringLiteral("Object variable or With block variable not set"),
                           QStringLiteral("cLinkList.Validate"));
        for (const auto& field : *CustomFields) {
            if (NzNumber(Variant(field->FieldType)).toDouble() <= 0)
                continue;
            if (!field->ValidateValue()) {
                lastValidationErrorMessage = field->DataField +
                                             QStringLiteral(" value is not valid \r\n") +
                                             field->MsgWhyNotValid;
                return false;
            }
        }
        return true;
    } catch (const AppError& e) {
        showError(e);
        return false;
    }
}

bool cLinkList::Add(bool RefreshList) {
    switch (gDbKind) {
    case 1:
        return AddLinkRecord(RefreshList, false);
    case 2:
        return AddLinkRecord(RefreshList, true);
    default:
        return false;
    }
}

void cLinkList::writeNewRow(ado::Recordset& rs, const Variant& no, const Variant& rowPath,
                            const Variant& rowName) {
    rs["FOLDER_ID"] = FOLDER_ID;
    rs["HeadPage"] = BlankToNull(HeadPage);
    rs["NO"] = no;
    rs["PATH"] = BlankToNull(rowPath);
    rs["NAME"] = BlankToNull(rowName);
    rs["DATE_OPEN"] = DATE_OPEN;
    rs["UserName"] = BlankToNull(User);
    rs["SysUser"] = BlankToNull(SysUser);
    rs["MACHINE"] = BlankToNull(MACHINE);
    rs["NOTE"] = BlankToNull(NOTE);
    rs["SHARED"] = IsShared;
    rs["AuthorId"] = BlankToNull(AuthorId);
    rs["AuthorName"] = BlankToNull(AuthorName);
    WriteCustomFields(rs);
}

bool cLinkList::AddLinkRecord(bool RefreshList, bool UseIdentity) {
    if (IsMissingValue(path)) {
        MsgBox(LangText(113), vbExclamation);
        return false;
    }
    if (IsMissingValue(Name))
        Name = Variant(QStringLiteral("New Link"));
    if (IsMissingValue(FOLDER_ID)) {
        MsgBox(LangText(115), vbCritical);
        return false;
    }
    if (!HasValue(MACHINE))
        MACHINE = GetMachineName();

    bool result = false;
    cDbConnect db;
    try {
        db.Connect(gDbPath);
        // The new row needs the table's columns, not its rows.
        ado::Recordset rs =
            db.OpenTABLE(kLinks_cLinkList_save, Variant(QStringLiteral("1=0")), ado::adOpenKeyset);
        ado::Transaction transaction(db.CNJET);
        // Tested and added in one transaction that holds the folder: two
        // programs adding the same file at once add it once.
        if (!AddSameLinkToSameFolder) {
            LockFolderForNewLinks(db.CNJET, FOLDER_ID);
            if (HasLinkInFolder(db.CNJET, NzString(path))) {
                transaction.Rollback();
                MsgBox(QStringLiteral("Link Addition Duplication"), vbExclamation);
                db.CloseConnection();
                return false;
            }
        }
        rs.AddNew();
        if (!UseIdentity)
            rs["LINK_ID"] = GetNewID();
        // With its view gone (a card outlived its window) the record keeps
        // the number the intake gave it.
        writeNewRow(rs, lvLinks ? Variant(MaxNO() + 1) : No, path, Name);
        rs.Update();
        LINK_ID = rs["LINK_ID"].Value();
        transaction.Commit();
        result = true;

        if (RefreshList)
            listNewRecord();
    } catch (const AppError& e) {
        showError(e, QStringLiteral(" cLink.Save"));
    }
    db.CloseConnection();
    return result;
}

void cLinkList::LockFolderForNewLinks(ado::Connection& cn, const Variant& folderId) {
    // A write to the row: the server holds it, the file engine the whole
    // database, until the transaction ends.
    cn.Execute(QStringLiteral("UPDATE T_FOLDERS SET FATHER_ID=FATHER_ID WHERE FOLDER_ID=?"),
               {idValue(folderId)});
}

bool cLinkList::HasLinkInFolder(ado::Connection& cn, const QString& linkPath) const {
    SqlFilter same{QStringLiteral("FOLDER_ID=? AND PATH=?"),
                   {idValue(FOLDER_ID), Variant(linkPath)}};
    if (PathKind(linkPath).toInt() != 2) {
        same.text = QStringLiteral("FOLDER_ID=? AND MACHINE=? AND PATH=?");
        same.params.insert(same.params.begin() + 1, Variant(NzString(MACHINE)));
    }
    ado::Recordset found;
    found.Open(QStringLiteral("SELECT LINK_ID FROM T_LINKS WHERE ") + same.text, cn, same.params,
               ado::adOpenForwardOnly, ado::adLockReadOnly);
    return !found.Eof();
}

void cLinkList::listNewRecord() {
    // The list's view went away (a card outlived the window that opened it).
    if (!lvLinks)
        return;
    lvPwCtl& list = lv();
    const QString key = QStringLiteral("L") + LINK_ID.toString();
    ListItem* row = nullptr;
    if (!IsMissingValue(HeadPage)) {
        list.setSorted(false);
        ListItem* head = list.ListItems().Item(Variant(QStringLiteral("L") + HeadPage.toString()));
        list.AddChildItem(head->Index(), Variant(int32_t(1)), NzString(Name), key);
        row = list.ListItems().Item(Variant(key));
    } else {
        row = list.ListItems().Add(Variant(), Variant(key), NzString(Name));
        row->setSubItems(1, NumberText(No));
    }
    fillRow(row, Name, path, DATE_OPEN, User, MACHINE);
    row->setSmallIcon(Variant(LinkIcon(path)));
}

bool cLinkList::Save() {
    struct Check {
        const Variant* value;
        int text;
        int icon;
    };
    const Check checks[] = {
        {&path, 113, vbExclamation},
        {&LINK_ID, 155, vbExclamation},
        {&Name, 114, vbExclamation},
        {&FOLDER_ID, 115, vbCritical},
    };
    for (const Check& c : checks)
        if (IsMissingValue(*c.value)) {
            MsgBox(LangText(c.text), c.icon);
            return false;
        }
    if (!HasValue(MACHINE))
        MACHINE = GetMachineName();

    bool result = false;
    cDbConnect db;
    // A multiple-step failure is tried again with a longer time-out; every
    // other failure, and the last of those, is shown.
    int retries = 0;
    const auto attempt = [&](const auto& operation) {
        for (;;) {
            try {
                operation();
                return;
            } catch (const AppError& e) {
                if (!isMultipleStep(e) || retries >= kSaveRetries)
                    throw;
                ++retries;
                db.CNJET.setCommandTimeout(kRetryTimeoutSeconds);
            }
        }
    };
    const auto assign = [&](ado::Recordset& rs, const char* column, const Variant& value) {
        attempt([&] { rs[column] = value; });
    };
    try {
        db.Connect(gDbPath);
        ado::Recordset rs =
            db.OpenTABLE(kLinks_cLinkList_save, Variant(QStringLiteral("LINK_ID=?")),
                         ado::adOpenKeyset, {idValue(LINK_ID)});
        if (rs.Eof()) {
            db.CloseConnection();
            return false;
        }
        std::optional<ado::Transaction> transaction;
        attempt([&] { transaction.emplace(db.CNJET); });
        assign(rs, "FOLDER_ID", FOLDER_ID);
        assign(rs, "NO", No);
        assign(rs, "PATH", BlankToNull(path));
        assign(rs, "NAME", BlankToNull(Name));
        assign(rs, "DATE_OPEN", DATE_OPEN);
        assign(rs, "UserName", BlankToNull(User));
        assign(rs, "SysUser", BlankToNull(SysUser));
        assign(rs, "MACHINE", BlankToNull(MACHINE));
        assign(rs, "NOTE", BlankToNull(NOTE));
        assign(rs, "SHARED", IsShared);
        assign(rs, "AuthorId", BlankToNull(AuthorId));
        assign(rs, "AuthorName", BlankToNull(AuthorName));
        WriteCustomFields(rs);
        attempt([&] { rs.Update(); });
        attempt([&] { transaction->Commit(); });
        result = true;

        if (ListItem* row = FindLinkItem(LINK_ID)) {
            fillRow(row, Name, path, DATE_OPEN, User, MACHINE);
            row->setSubItems(1, NumberText(No));
            // The path is probed as stored, whatever the check option says.
            const QString target = NzString(path);
            const TargetProbeResult found = probeTarget(target, QString(), nullptr);
            QString icon = QStringLiteral("STOP");
            if (found.isFile)
                icon = LinkIcon(path);
            else if (found.isFolder)
                icon = QStringLiteral("FoldOpen");
            else if (IsWebAddress(path))
                icon = QStringLiteral("URL");
            row = FindLinkItem(LINK_ID); // the probe pumped events
            if (row)
                row->setSmallIcon(Variant(icon));
        }
    } catch (const AppError& e) {
        showError(e, QStringLiteral(" OLinkList.Save"));
    }
    db.CloseConnection();
    return result;
}
