#pragma once

#include "platform/ado/SqlTokenizer.h"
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
// A name for a new table, column or key: a plain identifier that is no
// keyword of either engine, so that it works written bare on both.
bool IsNewName(const QString& name);
// The refusal of a keyword as the name of a what ("table", "field" ...).
QString KeywordRefusal(const QString& what, const QString& name);
// A single SELECT that reads only, as either engine reads it: no second
// statement, no SELECT ... INTO, no word that changes data or schema, no
// catalogue's name, no U& form, and no call but of the functions a list or
// report needs (by plain name, neither quoted nor qualified), outside its
// texts and comments (every text, name and comment form of both engines).
// Judged as written and as each engine receives it after the rewrite.
bool IsSingleReadOnlySelect(const QString& sql);
// The same for a statement that runs only where it was written, as read in
// that engine's dialect.
bool IsSingleReadOnlySelect(const QString& sql, ado::SqlDialect dialect);
// Why a user's statement may not run when it names a column that holds a
// secret (the engines refuse to read one to such a statement); empty when
// it names none.
QString SecretColumnRefusal(const QString& sql);
// Why a statement written for one engine (in its dialect) would not run the
// same on the other: on the file a date between # signs or a text in double
// quotes, on a server a text of its own forms (E'…', $$…$$), a name in
// double quotes or a :: cast. Empty when it has none.
QString OneEngineFormRefusal(const QString& sql, ado::SqlDialect dialect);
// A sentence naming the first function the statement calls by plain name
// that is not listed (to follow a refusal), or empty.
QString RefusedCallNote(const QString& sql);
// The default value as a literal of the column's type (a decimal rounded to
// the scale when one is given); false when the value does not read as that
// type.
bool DefaultLiteral(const QString& typeName, const Variant& value, QString* literal,
                    int scale = -1);

} // namespace SqlGuards
