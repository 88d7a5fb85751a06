#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One custom field of the links: a column of T_LINKS beyond the standard
// ones and its description row in t_field_defs (the card's field panel and
// the search window read that row).
struct CustomFieldDef {
    QString Field;
    int32_t FieldType = 1; // 1 text, 2 whole number, 3 date, 4 yes/no, 5 decimal
    int16_t Length = 50;   // characters of a text field
    int32_t CtlType = 1;   // 1 text box, 2 list, 3 check box
    QString Label;
    QString LabelRtl;
    bool Required = false;
    bool ShowInList = true;
    int16_t OrderNo = 0;
    // The value list of a list field: a query, its key and text columns.
    QString ListSql;
    QString ValueField;
    QString DescrField;
    // False for a column that has no description row yet.
    bool Described = false;
};

// The custom fields of the links and their changes on the database that
// gDbPath names (either engine). Names and queries from the user are checked
// before they reach a statement; a column and its description change
// together or not at all. Refusals and database errors are shown in a box
// and return false.
namespace CustomFieldStore {

// The columns of T_LINKS every database has, as the program writes them.
const QStringList& StandardColumns();
// The longest field name (the width of t_field_defs' FIELD).
constexpr int kNameLength = 50;
// The longest label (LabelTxt20, LabelTxt20Rtl).
constexpr int kLabelLength = 20;
// The longest text field.
constexpr int kTextLength = 255;

// The columns of T_LINKS that are not standard (letter case counts, so a
// standard name in another case is listed), in column order.
QStringList CustomColumns();
// The custom columns with their description rows: described ones in their
// order, then the others in column order.
std::vector<CustomFieldDef> LoadFields();

// Why a new field cannot be made ("" when it can): a name that is not a plain
// identifier or is a keyword of either engine, too long, standard or taken
// (in any letter case), a bad length.
QString CheckNewField(const CustomFieldDef& def, const QStringList& existingColumns);
// Why a description cannot be stored ("" when it can): a label too long, or a
// list field without a single read-only query whose result has both columns.
QString CheckDescription(const CustomFieldDef& def);

// Makes the column and its description row (placed after the last field).
bool AddField(CustomFieldDef& def);
// Stores the description row of an existing column (made when missing).
bool SaveDescription(CustomFieldDef& def);
// Drops the column and its description row.
bool RemoveField(const QString& field);
// Exchanges the places of two described fields.
bool SwapOrder(CustomFieldDef& first, CustomFieldDef& second);

// The value list of a list field in the list cache, loaded again from its
// query (added to the cache when it is not there).
void RefreshCachedList(const CustomFieldDef& def);

} // namespace CustomFieldStore
