/*
 * Turns the rows of t_field_defs into clsField objects and, at start-up, fills the list cache from
 * them. A table of column names and setter functions drives the reading: ReadFieldDefs looks each
 * column up once, then runs the setters over every row. PreloadCustomFieldDefs takes the fields of
 * T_LINKS, starts reading the rows of the combo fields' lists ahead and then loads the lists one
 * by one into the shared cache.
 */
#include "FieldDefs.h"

#include "ValueListStore.h"
#include "clsList1.h"
#include "clsListBuffer.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/cDbConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/MsgBox.h"

#include <functional>

namespace {

using Setter = std::function<void(clsField&, const Variant&)>;

int32_t whole(const Variant& v) {
    return static_cast<int32_t>(Variant(NzDouble(v)).toLongLong());
}
// The value is cut to 16 bits, so LENGTH and ORDNO have to stay within -32768 to 32767; 40000
// would arrive as -25536.
int16_t small(const Variant& v) {
    return static_cast<int16_t>(whole(v));
}

// Each column a field takes, with the member it fills.
struct ColumnSetter {
    const char* column;
    Setter set;
};

// The order matters for the labels, because the setters run from top to bottom and two of them
// write LabelText. For a right-to-left form with LabelTxt20 "Name" and a blank LabelTxt20Rtl, the
// first writes "Name" and the second skips the blank, so "Name" stays. Swapped, the other
// direction's label would overwrite the wanted one.
std::vector<ColumnSetter> columnSetters(bool rightToLeft) {
    return {
        {"TABLE", [](clsField& f, const Variant& v) { f.tblName = NzString(v); }},
        {"FIELD", [](clsField& f, const Variant& v) { f.DataField = NzString(v); }},
        {"LENGTH", [](clsField& f, const Variant& v) { f.MaxLength = small(v); }},
        {"ORDNO", [](clsField& f, const Variant& v) { f.PanelOrderNo = small(v); }},
        {"ControlType", [](clsField& f, const Variant& v) { f.CtlType = whole(v); }},
        {"fieldType", [](clsField& f, const Variant& v) { f.FieldType = whole(v); }},
        {"Required", [](clsField& f, const Variant& v) { f.Required = ToBoolean(v); }},
        {"Enabled", [](clsField& f, const Variant& v) { f.Enabled = ToBoolean(v); }},
        {"Default", [](clsField& f, const Variant& v) { f.Default = NzString(v); }},
        // The label of the other direction stands in for a missing one.
        {rightToLeft ? "LabelTxt20" : "LabelTxt20Rtl",
         [](clsField& f, const Variant& v) { f.LabelText = NzString(v); }},
        {rightToLeft ? "LabelTxt20Rtl" : "LabelTxt20",
         [](clsField& f, const Variant& v) {
             if (!NzString(v).trimmed().isEmpty())
                 f.LabelText = NzString(v);
         }},
        {"LabelTxt20Rtl", [](clsField& f, const Variant& v) { f.LabelTextRtl = NzString(v); }},
        {"ShowInList", [](clsField& f, const Variant& v) { f.ShowInList = ToBoolean(v); }},
        {"ColumnNo", [](clsField& f, const Variant& v) { f.ColumnNo = whole(v); }},
        {"ColumnCaption", [](clsField& f, const Variant& v) { f.ColumnCaption = NzString(v); }},
        {"ColumnWidth", [](clsField& f, const Variant& v) { f.ColumnWidth = whole(v); }},
        {"sql_select", [](clsField& f, const Variant& v) { f.sqlselect = NzString(v); }},
        {"ValueField", [](clsField& f, const Variant& v) { f.ValueField = NzString(v); }},
        {"DescrField", [](clsField& f, const Variant& v) { f.DescrField = NzString(v); }},
    };
}

} // namespace

std::vector<std::shared_ptr<clsField>> ReadFieldDefs(const QString& tableName, bool rightToLeft) {
    std::vector<std::shared_ptr<clsField>> fields;
    cDbConnect db;
    db.Connect(gDbPath);
    // TABLE is an SQL keyword, hence the brackets; the table name itself travels as a parameter.
    ado::Recordset rs =
        db.OpenSQLRS(QStringLiteral("SELECT * FROM t_field_defs WHERE [TABLE]=? ORDER BY ORDNO"),
                     ado::adOpenForwardOnly, {Variant(tableName)});
    RequireOpen(rs);
    const std::vector<ColumnSetter> setters = columnSetters(rightToLeft);
    // The column objects are fetched once and asked for their value on each row, which spares a
    // lookup by name per row. They stand in the same order as the setters, since the loop below
    // pairs the two by index.
    std::vector<ado::Field> columns;
    columns.reserve(setters.size());
    for (const ColumnSetter& s : setters)
        columns.push_back(rs[QString::fromLatin1(s.column)]);
    for (; !rs.Eof(); rs.MoveNext()) {
        auto field = std::make_shared<clsField>();
        for (size_t i = 0; i < setters.size(); ++i)
            setters[i].set(*field, columns[i].Value());
        fields.push_back(std::move(field));
    }
    return fields;
}

void PreloadCustomFieldDefs() {
    try {
        const auto fields = ReadFieldDefs(QStringLiteral("T_LINKS"), false);
        ListBufferCollection& cache = *gListBuffer().colGrandList();
        // Lives until the end of the try block, so it spans the reading ahead and all the loads.
        const ValueListStore::Batch oneConnection;
        // The lists' rows are read two at a time on threads of their own;
        // each list is filled in order from its read once it is in, while
        // the lists after it are read.
        std::vector<ValueListStore::ReadAhead::Query> queries;
        for (const auto& field : fields)
            if (field->CtlType == clsField::ctlCombo)
                queries.push_back({field->sqlselect, field->ValueField, field->DescrField});
        // Has to be created before the loop and outlive it, as the loads below draw on its reads.
        const ValueListStore::ReadAhead readAhead(queries);
        for (const auto& field : fields) {
            if (field->CtlType != clsField::ctlCombo)
                continue;
            field->LoadList(field->listName());
            // Added only after LoadList has returned, so a list whose load throws does not get
            // into the cache.
            cache.push_back(field->objList);
        }
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
}
