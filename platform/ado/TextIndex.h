#pragma once

#include <QString>
#include <QStringList>

namespace ado {

// A substring index over text columns of a table, which the engine keeps up
// to date itself as rows change. On the file engine it is a trigram
// full-text table named `name` whose row ids are the key column's values; on
// the server, trigram indexes on each column's text folded by kTextFold, or
// on its own text where the server's trigrams split words at the fold letter.
struct TextIndex {
    QString name;
    QString table;
    QString key; // a whole-number column that is unique
    QStringList columns;

    bool operator==(const TextIndex&) const = default;
};

// The server's function that folds a text for its substring index: lower
// case, and each of kTextFoldPunctuation made one letter (U+01C2), which
// the trigrams keep inside a word, so "e 1" is looked up as one. It maps
// character by character: a text whose lower case holds a piece holds the
// piece folded, and a folded piece holds none of LIKE's own characters.
// Which substring index a session may search with: the file's trigram table
// and the server's indexes of the columns' own texts are Own.
enum class TextIndexKind { None, Own, Folded };

inline constexpr char kTextFold[] = "tb_text_fold";
inline constexpr char kTextFoldPunctuation[] = " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\t\n\r";

} // namespace ado
