#pragma once

#include "Engine.h"

namespace ado {

// The schema rowsets in the shape the program reads them, built from what
// either engine reports.
namespace SchemaRowsets {

struct TableEntry {
    QString name;
    QString type; // "TABLE", "VIEW", "SYSTEM TABLE"
};

struct ColumnEntry {
    QString table;
    ColumnInfo column;
    int ordinal = 0; // 1-based
    bool hasDefault = false;
    QString defaultText;
};

struct IndexEntry {
    QString table;
    QString index;
    bool primaryKey = false;
    bool unique = false;
    int ordinal = 0; // position of the column in the index, 1-based
    QString column;
};

ResultSet tables(const std::vector<TableEntry>& entries);
ResultSet columns(const std::vector<ColumnEntry>& entries);
ResultSet indexes(const std::vector<IndexEntry>& entries);
ResultSet primaryKeys(const std::vector<IndexEntry>& entries); // the primary-key entries only

} // namespace SchemaRowsets

} // namespace ado
