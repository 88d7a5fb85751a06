#pragma once

#include <QString>
#include <QStringList>

namespace ado {

// A substring index over text columns of a table, which the engine keeps up
// to date itself as rows change. On the file engine it is a trigram
// full-text table named `name` whose row ids are the key column's values; on
// the server, trigram indexes on the columns.
struct TextIndex {
    QString name;
    QString table;
    QString key; // a whole-number column that is unique
    QStringList columns;
};

} // namespace ado
