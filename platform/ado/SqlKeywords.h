#pragma once

#include <QString>

namespace ado {

// True when the word, in any letter case, is a keyword of either engine: one
// the file engine's library knows, or one the server reserves or does not
// take as a plain column name. Such a word written bare as a name is read as
// SQL (the server reads user as the login name, the file engine current_date
// as today).
bool isKeyword(const QString& word);

} // namespace ado
