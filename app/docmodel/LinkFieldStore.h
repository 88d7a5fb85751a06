#pragma once

#include "platform/core/Variant.h"

#include <optional>

// The columns of a link's row given back when its path is written, as read.
struct LinkFieldsRow {
    Variant folderId;
    Variant no;
    Variant name;
    Variant dateOpen;
    Variant userName;
    Variant machine;
    Variant note;
};

// Single fields of a T_LINKS row, found by its LINK_ID, on the database
// gDbPath names. An empty value is stored as Null. Database errors reach the
// caller as AppError.
namespace LinkFieldStore {

// Writes the link's NAME; false when no row has the id.
bool WriteName(const Variant& linkId, const Variant& name);
// Writes the link's PATH, with its file's identity, and gives its other
// columns back; none when no row has the id.
std::optional<LinkFieldsRow> WritePath(const Variant& linkId, const Variant& path);
// Removes the link's row and its topic rows together; false when no row had
// the id.
bool DeleteLink(const Variant& linkId);

} // namespace LinkFieldStore
