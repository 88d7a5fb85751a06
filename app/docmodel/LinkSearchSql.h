#pragma once

#include <QString>

// The start of the link search: links with their folder name and one row per
// topic, without a WHERE clause (the search appends its conditions).
QString GetLinkSearchSql();
// The same with the note column, for a search by text.
QString GetLinkSearchSqlWithNote();
// The same columns over the links whose keys a subquery of one column,
// FOUND_ID, gives, in the order it gives them.
QString GetLinkSearchSqlOver(const QString& keys, bool withNote);
