#pragma once

#include "FOLDER.h"

#include "platform/ado/Recordset.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>

// Single rows of T_FOLDERS through FOLDER records. Names are unique among
// siblings (compared exactly); a null, empty or 0 parent is the top level.

// Adds a folder under the record's FATHER_ID with a generated unique name
// ("New Folder", "New Folder (1)", ...) and today's date; fills the record's
// FOLDER_ID and FOLDER_NAME and returns the id, 0 when nothing was added.
// A parent that is gone at the write gets a box (ParentGoneText) and no row.
int32_t InsertFolderRecord(FOLDER& folder);
// What that box says.
QString ParentGoneText();
// The generated name for a new folder under parentId, from the rows of `rs`
// (all of T_FOLDERS); leaves the recordset past its last row.
Variant MakeUniqueFolderName(ado::Recordset& rs, const QString& nameField, const Variant& parentId);
// Fills the record from its row. True whether or not the row exists (the
// record keeps its values then); false only without an id.
bool ReadFolderRecord(FOLDER& folder);
// Saves name, description, date and scan directory. False (after a message)
// without a name or when a sibling bears the name, false when the table is
// empty; true otherwise, also when the row no longer exists.
bool WriteFolderRecord(FOLDER& folder);
// Renames the folder; false when the name is missing or taken by a sibling,
// or the row is missing.
bool UpdateName(FOLDER& folder);
