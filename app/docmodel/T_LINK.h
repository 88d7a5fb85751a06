#pragma once

#include "LINK.h"

// Single fields of a T_LINKS row written from a LINK record, found by its
// LINK_ID. Database errors reach the caller.

// Writes the record's Name. False after a message when the name is missing,
// false without one when no row has the id.
bool UpdateLinkName(LINK& link);
// Writes the record's path and fills the record's FOLDER_ID, No, Name,
// DATE_OPEN, User, MACHINE and NOTE from the row. False after a message when
// the path is missing, false without one when no row has the id.
bool UpdateLinkPath(LINK& link);
// Removes the link's row and its topic rows together; false when no row
// had the id.
bool DeleteLinkRow(const Variant& linkId);
