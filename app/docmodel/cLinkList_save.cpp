// Adding, validating and saving the current link record.

#include "cLinkList.h"

#include "DocModelLog.h"
#include "LinkListStore.h"

#include "app/data/ConnectionGlobals.h"
#include "app/data/LockWait.h"
#include "app/foundation/LangTable.h"
#include "app/foundation/ShellRoutines.h"
#include "app/foundation/SystemHelpers.h"
#include "app/foundation/ValueConversions.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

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

    Variant asked;
    try {
        StoredLink row = recordRow();
        // With its view gone (a card outlived its window) the record keeps
        // the number the intake gave it.
        if (lvLinks)
            row.no = Variant(MaxNO() + 1);
        asked = row.no;
        switch (LinkListStore::AddLink(row, !AddSameLinkToSameFolder, UseIdentity)) {
        case LinkListStore::AddResult::Added:
            break;
        case LinkListStore::AddResult::Duplicate:
            MsgBox(QStringLiteral("Link Addition Duplication"), vbExclamation);
            return false;
        case LinkListStore::AddResult::NoFolder:
            MsgBox(FolderGoneText(), vbExclamation);
            return false;
        }
        LINK_ID = row.linkId;
        // The number the store gave: after another program's links when
        // it added to the folder meanwhile.
        No = row.no;
    } catch (const AppError& e) {
        showError(e, QStringLiteral(" cLink.Save"));
        return false;
    }
    // The link is stored: a list row that cannot be made does not undo that,
    // or a second OK would store it again.
    if (RefreshList) {
        try {
            listNewRecord();
            if (IsMissingValue(HeadPage) && asked.isNumeric() && No.isNumeric())
                listRowsAddedMeanwhile(asked.toInt(), No.toInt());
        } catch (const AppError& e) {
            qCWarning(lcDocModel) << "link" << LINK_ID.toString()
                                  << "stored but not listed:" << e.Description();
        }
    }
    return true;
}

void cLinkList::listNewRecord() {
    // The list's view went away (a card outlived the window that opened it).
    if (!lvLinks)
        return;
    lvPwCtl& list = lv();
    // The new row comes after the rows still to come, never twice.
    SlicedListFill::Complete(list.lvObj());
    const QString key = QStringLiteral("L") + LINK_ID.toString();
    ListItem* row = nullptr;
    if (!IsMissingValue(HeadPage)) {
        list.setSorted(false);
        ListItem* head = list.ListItems().Find(QStringLiteral("L") + HeadPage.toString());
        // A page of a head this list does not show has no row here.
        if (!head)
            return;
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
    try {
        EditResult saved = EditResult::Refused;
        if (!LinkListStore::MayChangeLinks({NzString(LINK_ID)}) ||
            !WriteAskingAfterLockWaits(QStringLiteral("the link"),
                                       [&] { saved = LinkListStore::SaveLink(recordRow()); }))
            return false;
        if (saved == EditResult::NoFolder)
            MsgBox(FolderGoneText(), vbExclamation);
        if (saved != EditResult::Saved)
            return false;
        result = true;
        showRecordInList();
    } catch (const AppError& e) {
        showError(e, QStringLiteral(" OLinkList.Save"));
    }
    return result;
}

QString cLinkList::FolderGoneText() {
    return QStringLiteral("The folder this link was to be stored in was deleted meanwhile; "
                          "nothing was stored. Choose another folder.");
}

EditResult cLinkList::SaveEdit(const LinkEdit& edit) {
    if (!LinkListStore::MayChangeLinks({NzString(edit.loaded.linkId)}))
        return EditResult::Refused;
    // A lock held too long by another session is said, with a try again;
    // giving up leaves the window as it is.
    EditResult result = EditResult::Refused;
    if (!WriteAskingAfterLockWaits(QStringLiteral("the link"),
                                   [&] { result = LinkListStore::SaveLinkEdit(edit); }))
        return EditResult::Refused;
    if (result == EditResult::Saved) {
        // The list shows the row as stored: the columns of this edit and
        // what others changed meanwhile.
        try {
            LoadLink(edit.loaded.linkId);
            showRecordInList();
        } catch (const AppError& e) {
            qCWarning(lcDocModel) << "link" << edit.loaded.linkId.toString()
                                  << "stored but not shown:" << e.Description();
        }
    }
    return result;
}

void cLinkList::showRecordInList() {
    {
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
    }
}
