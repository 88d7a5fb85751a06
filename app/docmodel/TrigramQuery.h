#pragma once

#include "platform/ado/TextIndex.h"

#include <QString>
#include <QStringList>

// The query of the file engine's trigram index that narrows a search for a
// typed text ("*" and '"' any text, every other character itself) to the
// rows that may hold it: each literal stretch of three or more characters as
// a phrase, in the given columns. The LIKE of the search still decides;
// the query only has to keep every row that LIKE would keep. Empty when no
// stretch is long enough: the search then reads the table.
QString TrigramMatch(const QString& typed, const QStringList& columns);

// True when the server's trigram index of that kind has a trigram to look
// up for the typed text; without one the whole index would be read. Over
// folded texts, a literal stretch of three letters, digits or folded
// punctuation marks; over the columns' own texts (made where the trigrams
// know no letters beyond ASCII), an ASCII word of three characters counting
// the blanks the index pads it with where another character is next to it.
bool HasTrigramStretch(const QString& typed, ado::TextIndexKind kind);
