#pragma once

#include <QString>

// The start of the link search: links with their folder name and one row per
// topic, without a WHERE clause (the search appends its conditions).
QString GetLinkSearchSql();
// The same with the note column, for a search by text.
QString GetLinkSearchSqlWithNote();
// The same for a search the server's substring index narrows, with the
// folders read in one pass instead of looked up for each row: the index's
// condition and the search's own LIKE are one condition twice over, which
// the server takes for two, so it expects a hundredth of the rows it finds
// and would look up thousands of folders one by one.
QString GetLinkSearchSqlNarrowed(bool withNote);
// The same columns over the links whose keys a subquery of one column,
// FOUND_ID, gives, in the order it gives them.
QString GetLinkSearchSqlOver(const QString& keys, bool withNote);
// A statement of these that gives its first rows only, at most this many,
// which the server plans for them.
QString FirstRowsOf(const QString& search, int rows);
