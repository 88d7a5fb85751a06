#pragma once

#include "platform/core/Variant.h"

#include <QString>

// Checks for names and SQL texts that come from users' list designs before
// they reach a statement.
namespace SqlGuards {

// A plain identifier: ^[A-Za-z_][A-Za-z0-9_]*$
bool IsIdentifier(const QString& name);
// A comma-separated list of plain identifiers (blanks around names allowed).
bool IsIdentifierList(const QString& names);
// One of the field type names of the list metadata (nvarchar, int, datetime,
// bit, decimal, tinyint), in any letter case.
bool IsMetadataTypeName(const QString& typeName);
// A single SELECT that reads only: no second statement, no SELECT ... INTO,
// no statement word that changes data or schema outside quoted text.
bool IsSingleReadOnlySelect(const QString& sql);
// The default value as a literal of the column's type; false when the value
// does not read as that type.
bool DefaultLiteral(const QString& typeName, const Variant& value, QString* literal);

} // namespace SqlGuards
