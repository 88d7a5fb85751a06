#pragma once

#include "platform/ado/Connection.h"
#include "platform/core/Variant.h"

// The main database connection of one users or roles operation; its failure
// has been shown by the connection code and reaches the caller as AppError.
ado::Connection OpenUsersDb();

// A role or user id as the statements bind it: a whole number for a numeric value,
// the value unchanged otherwise (the database then refuses it).
Variant KeyParam(const Variant& id);
