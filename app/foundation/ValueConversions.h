#pragma once

#include "platform/core/Variant.h"

#include <QString>

// Tests and conversions of variant values for fields, controls and SQL text.
// None keeps state, shows a message or throws.

bool HasValue(const Variant& v);
bool IsBlankString(const Variant& v);
// No value at all, or the empty text: nothing a field can be stored with.
bool IsMissingValue(const Variant& v);

Variant ToDbValue(const Variant& v, bool emptyToNull);
Variant BlankToNull(const Variant& v);
QString NzString(const Variant& v);
double NzDouble(const Variant& v);
Variant NumberOrNull(const Variant& v);
Variant NzNumber(const Variant& v);
Variant DateOrNull(const Variant& v);
Variant DateOrBlank(const Variant& v, bool blank);
// -1 or 0.
int16_t ToBoolean(const Variant& v);

// Removes the NULs at the end of the text, writes it back and returns it.
QString TrimTrailingNulls(QString& text);

// Type codes that SqlValueLiteral distinguishes.
enum SqlTypeCode : int { sqlDate = 7, sqlText = 8, sqlBoolean = 11 };

// The value as a literal for an INSERT or WHERE clause.
QString SqlValueLiteral(const Variant& v, int typeCode, bool emptyAsQuotes = false);
// Each double quote becomes two single quotes; single quotes are dropped.
QString SqlEscapeText(const QString& text);

// "mm-dd-yyyy"; the empty value for empty, null or the empty text.
Variant FormatDateMDY(const Variant& v);
// Keeps A-Z, a-z and 1-9.
QString KeepAlphaNumeric(const QString& text);
