#pragma once

#include "clsField.h"

#include <QString>

#include <memory>
#include <vector>

// The fields of a table as its t_field_defs rows describe them, in ORDNO
// order. Labels: right-to-left forms show LabelTxt20Rtl, the others
// LabelTxt20. Database errors reach the caller.
std::vector<std::shared_ptr<clsField>> ReadFieldDefs(const QString& tableName, bool rightToLeft);

// Loads the value lists of every list custom field of the links into the
// list cache, once, at start-up. Errors are shown; the lists loaded before
// them stay.
void PreloadCustomFieldDefs();
