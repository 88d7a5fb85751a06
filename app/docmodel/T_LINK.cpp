/*
 * Checks a LINK record's name or path before LinkFieldStore writes it, and hands deletions
 * straight to that store. A value that fails its check gets a message and never reaches the store.
 */
#include "T_LINK.h"

#include "ItemNames.h"
#include "LinkFieldStore.h"

#include "app/foundation/LangTable.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ui/MsgBox.h"

namespace {

// A missing value shows text `missingText` and is not written.
bool refuseMissing(const Variant& value, int missingText) {
    if (!IsMissingValue(value))
        return false;
    MsgBox(LangText(missingText), vbExclamation);
    return true;
}

} // namespace

bool UpdateLinkName(LINK& link) {
    // A name without a value skips this test and is left to refuseMissing, which has its own
    // message.
    if (HasValue(link.Name)) {
        if (const QString why = InvalidItemNameReason(NzString(link.Name)); !why.isEmpty()) {
            MsgBox(why, vbExclamation);
            return false;
        }
    }
    if (refuseMissing(link.Name, 114))
        return false;
    return LinkFieldStore::WriteName(link.LINK_ID, link.Name);
}

bool UpdateLinkPath(LINK& link) {
    if (refuseMissing(link.path, 113))
        return false;
    const std::optional<LinkFieldsRow> row = LinkFieldStore::WritePath(link.LINK_ID, link.path);
    if (!row)
        return false;
    // Edits to these fields that were not saved are replaced by the row's values; LINK_ID and path
    // stay as the caller set them.
    link.FOLDER_ID = row->folderId;
    link.No = row->no;
    link.Name = row->name;
    link.DATE_OPEN = row->dateOpen;
    link.User = row->userName;
    link.MACHINE = row->machine;
    link.NOTE = row->note;
    return true;
}

bool DeleteLinkRow(const Variant& linkId) {
    return LinkFieldStore::DeleteLink(linkId);
}
