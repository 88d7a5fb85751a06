#include "SchemaRowsets.h"

#include <initializer_list>

namespace ado::SchemaRowsets {

namespace {

struct Col {
    const char* name;
    int type;
};

std::vector<ColumnInfo> makeColumns(std::initializer_list<Col> cols) {
    std::vector<ColumnInfo> out;
    for (const Col& c : cols) {
        ColumnInfo info;
        info.name = QString::fromLatin1(c.name);
        info.type = c.type;
        info.definedSize = c.type == adVarWChar ? 128 : (c.type == adBoolean ? 2 : 4);
        out.push_back(info);
    }
    return out;
}

Variant text(const QString& s) {
    return s.isNull() ? Variant::null() : Variant(s);
}

} // namespace

ResultSet tables(const std::vector<TableEntry>& entries) {
    ResultSet r;
    r.columns = makeColumns({{"TABLE_CATALOG", adVarWChar},
                             {"TABLE_SCHEMA", adVarWChar},
                             {"TABLE_NAME", adVarWChar},
                             {"TABLE_TYPE", adVarWChar},
                             {"TABLE_GUID", adVarWChar},
                             {"DESCRIPTION", adVarWChar},
                             {"TABLE_PROPID", adInteger},
                             {"DATE_CREATED", adDate},
                             {"DATE_MODIFIED", adDate}});
    for (const auto& e : entries)
        r.rows.push_back({Variant::null(), Variant::null(), e.name, e.type, Variant::null(),
                          Variant::null(), Variant::null(), Variant::null(), Variant::null()});
    return r;
}

ResultSet columns(const std::vector<ColumnEntry>& entries) {
    ResultSet r;
    r.columns = makeColumns({{"TABLE_CATALOG", adVarWChar},
                             {"TABLE_SCHEMA", adVarWChar},
                             {"TABLE_NAME", adVarWChar},
                             {"COLUMN_NAME", adVarWChar},
                             {"ORDINAL_POSITION", adInteger},
                             {"COLUMN_HASDEFAULT", adBoolean},
                             {"COLUMN_DEFAULT", adVarWChar},
                             {"IS_NULLABLE", adBoolean},
                             {"DATA_TYPE", adSmallInt},
                             {"CHARACTER_MAXIMUM_LENGTH", adInteger},
                             {"NUMERIC_PRECISION", adSmallInt},
                             {"NUMERIC_SCALE", adSmallInt}});
    for (const auto& e : entries) {
        const ColumnInfo& c = e.column;
        const bool isText = c.type == adVarWChar || c.type == adLongVarWChar;
        const bool numeric = c.precision != 255;
        r.rows.push_back({Variant::null(), Variant::null(), e.table, c.name, int32_t(e.ordinal),
                          e.hasDefault, e.hasDefault ? text(e.defaultText) : Variant::null(),
                          c.nullable, int16_t(c.type),
                          isText ? Variant(int32_t(c.definedSize)) : Variant::null(),
                          numeric ? Variant(int16_t(c.precision)) : Variant::null(),
                          numeric && c.scale != 255 ? Variant(int16_t(c.scale)) : Variant::null()});
    }
    return r;
}

ResultSet indexes(const std::vector<IndexEntry>& entries) {
    ResultSet r;
    r.columns = makeColumns({{"TABLE_CATALOG", adVarWChar},
                             {"TABLE_SCHEMA", adVarWChar},
                             {"TABLE_NAME", adVarWChar},
                             {"INDEX_CATALOG", adVarWChar},
                             {"INDEX_SCHEMA", adVarWChar},
                             {"INDEX_NAME", adVarWChar},
                             {"PRIMARY_KEY", adBoolean},
                             {"UNIQUE", adBoolean},
                             {"CLUSTERED", adBoolean},
                             {"TYPE", adSmallInt},
                             {"FILL_FACTOR", adInteger},
                             {"INITIAL_SIZE", adInteger},
                             {"NULLS", adInteger},
                             {"SORT_BOOKMARKS", adBoolean},
                             {"AUTO_UPDATE", adBoolean},
                             {"NULL_COLLATION", adInteger},
                             {"ORDINAL_POSITION", adInteger},
                             {"COLUMN_NAME", adVarWChar},
                             {"COLUMN_GUID", adVarWChar},
                             {"COLUMN_PROPID", adInteger},
                             {"COLLATION", adSmallInt},
                             {"CARDINALITY", adInteger},
                             {"PAGES", adInteger},
                             {"FILTER_CONDITION", adVarWChar},
                             {"INTEGRATED", adBoolean}});
    for (const auto& e : entries) {
        // Index type 1 is a B-tree; collation 1 ascending; nulls 1 allowed.
        r.rows.push_back({Variant::null(),
                          Variant::null(),
                          e.table,
                          Variant::null(),
                          Variant::null(),
                          e.index,
                          e.primaryKey,
                          e.unique,
                          false,
                          int16_t(1),
                          int32_t(100),
                          Variant::null(),
                          int32_t(e.primaryKey ? 1 : 0),
                          false,
                          true,
                          int32_t(4),
                          int32_t(e.ordinal),
                          e.column,
                          Variant::null(),
                          Variant::null(),
                          int16_t(1),
                          Variant::null(),
                          Variant::null(),
                          Variant::null(),
                          false});
    }
    return r;
}

ResultSet primaryKeys(const std::vector<IndexEntry>& entries) {
    ResultSet r;
    r.columns = makeColumns({{"TABLE_CATALOG", adVarWChar},
                             {"TABLE_SCHEMA", adVarWChar},
                             {"TABLE_NAME", adVarWChar},
                             {"COLUMN_NAME", adVarWChar},
                             {"COLUMN_GUID", adVarWChar},
                             {"COLUMN_PROPID", adInteger},
                             {"ORDINAL", adInteger},
                             {"PK_NAME", adVarWChar}});
    for (const auto& e : entries)
        if (e.primaryKey)
            r.rows.push_back({Variant::null(), Variant::null(), e.table, e.column, Variant::null(),
                              Variant::null(), int32_t(e.ordinal), e.index});
    return r;
}

} // namespace ado::SchemaRowsets
