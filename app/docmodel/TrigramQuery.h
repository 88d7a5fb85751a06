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

// True when the typed text has a literal stretch of three or more
// characters that the server's trigram index of that kind keeps in one
// word, the least it can look up: a pattern without one would read the
// whole index. Over folded texts, letters, digits and the punctuation the
// index folds; over the columns' own texts (made where the trigrams know
// no letters beyond ASCII), ASCII letters and digits.
bool HasTrigramStretch(const QString& typed, ado::TextIndexKind kind);
