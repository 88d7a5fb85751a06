/*
 * Keeps the user-made columns of T_LINKS in step with their description rows in t_field_defs.
 * LoadFields gives the definitions; a caller edits them and hands them to AddField or
 * SaveDescription, which check first and then store, or to RemoveField and SwapOrder. Each of
 * these changes runs through inTransaction on a connection opened for that one call, so no
 * connection is shared between calls. RefreshCachedList is a separate step that none of the others
 * makes: after a changed list query the caller has to ask for it.
 */
#include "CustomFieldStore.h"

#include "clsField.h"
#include "clsList1.h"
#include "clsListBuffer.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/DdlText.h"
#include "app/data/SqlGuards.h"
#include "app/data/TypedStatementWait.h"
#include "app/data/clsConnectPlug.h"
#include "app/data/clsDbWorks.h"
#include "app/foundation/ValueConversions.h"

#include "platform/ado/AdoConstants.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <algorithm>
#include <optional>

namespace CustomFieldStore {

namespace {

// Serves as the table name in SQL and as the value of the TABLE column, so the statements here
// touch only the description rows that belong to the links.
const QString kLinks = QStringLiteral("T_LINKS");

// A connection on the active descriptor; none after the connection's own boxes.
std::optional<clsDbWorks> connect() {
    if (!gActivePlug) {
        MsgBox(QStringLiteral("Database connection failed"), vbCritical);
        return std::nullopt;
    }
    clsDbWorks works;
    works.Connect(*gActivePlug);
    // The outcome of Connect is read from the connection's state, so a caller gets either an open
    // connection or none.
    if (works.objConnect.Conn.State() != ado::adStateOpen)
        return std::nullopt;
    return works;
}

// Ignores letter case: "Note" is found in a list that holds "NOTE". The name checks rely on this
// to refuse a name that differs from a taken one by case alone.
bool containsFolded(const QStringList& names, const QString& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// The column type of a field type code, as the list metadata names it.
QString columnType(int32_t fieldType) {
    // clsField works out the name from its FieldType, so a throwaway instance does as a lookup.
    // CheckNewField takes an empty result as a type no column can be made for.
    clsField f;
    f.FieldType = fieldType;
    return f.fldType();
}

// The keyset cursor with optimistic locking makes the recordset writable, so store can edit the
// found row or call AddNew on this same recordset. Eof right after opening means the field has no
// row yet.
ado::Recordset descriptionRow(const ado::Connection& cn, const QString& field) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM t_field_defs WHERE [TABLE]=? AND [FIELD]=?"), cn,
            ado::Params{Variant(kLinks), Variant(field)}, ado::adOpenKeyset, ado::adLockOptimistic);
    RequireOpen(rs);
    return rs;
}

// Max over no rows is Null, which gives 1 to the first field; a highest number of 7 gives 8. Gaps
// below the highest number are not filled.
int16_t nextOrderNo(const ado::Connection& cn) {
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT Max(ORDNO) AS MAX_NO FROM t_field_defs WHERE [TABLE]=?"), cn,
            ado::Params{Variant(kLinks)}, ado::adOpenStatic, ado::adLockReadOnly);
    RequireOpen(rs);
    const Variant max = rs["MAX_NO"].Value();
    return static_cast<int16_t>(HasValue(max) ? max.toInt() + 1 : 1);
}

Variant textOrNull(const QString& text) {
    return BlankToNull(Variant(text));
}

// Writes the description into the current (or new) row.
void writeRow(ado::Recordset& rs, const CustomFieldDef& def) {
    rs["TABLE"] = Variant(kLinks);
    rs["FIELD"] = Variant(def.Field);
    // Only a text field keeps a length. For the other types Null is written whatever def.Length
    // holds, such as the 50 a fresh definition starts with.
    rs["LENGTH"] =
        def.FieldType == clsField::typeString ? Variant(int32_t(def.Length)) : Variant::null();
    rs["ORDNO"] = Variant(int32_t(def.OrderNo));
    rs["ControlType"] = Variant(def.CtlType);
    rs["fieldType"] = Variant(def.FieldType);
    rs["Required"] = Variant(def.Required);
    // Enabled here and ColumnWidth below have no member in CustomFieldDef, so each store writes
    // these fixed values over what the row held.
    rs["Enabled"] = Variant(true);
    // Without a label the field name stands in: a name of 30 characters gives a label cut to 20,
    // while the column caption below takes all 30.
    rs["LabelTxt20"] = textOrNull(def.Label.isEmpty() ? def.Field.left(kLabelLength) : def.Label);
    rs["LabelTxt20Rtl"] = textOrNull(def.LabelRtl);
    rs["ShowInList"] = Variant(def.ShowInList);
    rs["ColumnCaption"] = textOrNull(def.Label.isEmpty() ? def.Field : def.Label);
    rs["ColumnWidth"] = Variant(int32_t(2000));
    // For any other control the three list columns are set to Null, so turning a list field into a
    // text box also drops its stored query.
    const bool list = def.CtlType == clsField::ctlCombo;
    rs["sql_select"] = list ? textOrNull(def.ListSql) : Variant::null();
    rs["ValueField"] = list ? textOrNull(def.ValueField) : Variant::null();
    rs["DescrField"] = list ? textOrNull(def.DescrField) : Variant::null();
    rs.Update();
}

// Replaces what LoadFields derived from the column itself, type and length included, so the
// description row wins over the real column where the two differ.
void readRow(const ado::Recordset& rs, CustomFieldDef& def) {
    def.Described = true;
    def.FieldType = static_cast<int32_t>(NzDouble(rs["fieldType"].Value()));
    def.Length = static_cast<int16_t>(NzDouble(rs["LENGTH"].Value()));
    def.CtlType = static_cast<int32_t>(NzDouble(rs["ControlType"].Value()));
    def.Label = NzString(rs["LabelTxt20"].Value());
    def.LabelRtl = NzString(rs["LabelTxt20Rtl"].Value());
    def.Required = ToBoolean(rs["Required"].Value());
    def.ShowInList = ToBoolean(rs["ShowInList"].Value());
    def.OrderNo = static_cast<int16_t>(NzDouble(rs["ORDNO"].Value()));
    def.ListSql = NzString(rs["sql_select"].Value());
    def.ValueField = NzString(rs["ValueField"].Value());
    def.DescrField = NzString(rs["DescrField"].Value());
}

// The field type a column of this type code holds (text when unknown).
int32_t fieldTypeOfColumn(int32_t adoType) {
    clsField f;
    f.FieldType = clsField::typeString;
    f.setAdoDataType(adoType);
    // Set after the lookup, so both integer widths end as the one whole-number type whatever
    // setAdoDataType chose for them.
    if (adoType == ado::adInteger || adoType == ado::adSmallInt)
        f.FieldType = clsField::typeInteger;
    return f.FieldType;
}

} // namespace

// FILE_ID, the file's identity the watcher follows, is the program's own.
const QStringList& StandardColumns() {
    // Built once on the first call; the reference handed out stays valid until the program ends.
    static const QStringList names = {
        QStringLiteral("LINK_ID"),  QStringLiteral("FOLDER_ID"), QStringLiteral("NO"),
        QStringLiteral("NAME"),     QStringLiteral("PATH"),      QStringLiteral("DATE_OPEN"),
        QStringLiteral("USERNAME"), QStringLiteral("MACHINE"),   QStringLiteral("NOTE"),
        QStringLiteral("KIND"),     QStringLiteral("SHARED"),    QStringLiteral("HeadPage"),
        QStringLiteral("SysUser"),  QStringLiteral("AuthorId"),  QStringLiteral("AuthorName"),
        QStringLiteral("FILE_ID"),
    };
    return names;
}

namespace {

// The custom columns with the type each holds.
std::vector<clsAdoField> customColumnFields() {
    std::vector<clsAdoField> out;
    std::optional<clsDbWorks> works = connect();
    if (!works)
        return out;
    clsList1 standard;
    for (const QString& name : StandardColumns())
        standard.AddItem(name, name);
    // Only the columns of this result are used. The Null test keeps rows out of it as long as
    // every link has an id.
    for (const clsAdoField& f :
         works->EnumerateFields(QStringLiteral("select * from T_LINKS where LINK_ID IS Null")))
        if (!standard.IsInList(f.Name))
            out.push_back(f);
    return out;
}

} // namespace

// The list is empty both when T_LINKS has no custom column and when the connection failed, so
// emptiness alone does not tell the two apart.
QStringList CustomColumns() {
    QStringList names;
    for (const clsAdoField& f : customColumnFields())
        names << f.Name;
    return names;
}

std::vector<CustomFieldDef> LoadFields() {
    std::vector<CustomFieldDef> fields;
    for (const clsAdoField& column : customColumnFields()) {
        CustomFieldDef def;
        def.Field = column.Name;
        def.FieldType = fieldTypeOfColumn(column.DataType);
        // The cap comes before the narrowing to 16 bits: a column reporting 65535 characters gives
        // 255. A size of 0 or less leaves the default of 50.
        if (def.FieldType == clsField::typeString && column.DefinedSize > 0)
            def.Length = static_cast<int16_t>(std::min(column.DefinedSize, kTextLength));
        def.Label = column.Name.left(kLabelLength);
        fields.push_back(def);
    }
    // The connection used to list the columns ended with that call, so a second one is opened
    // here. If it fails, the fields go back undescribed and in column order.
    std::optional<clsDbWorks> works = connect();
    if (!works)
        return fields;
    try {
        for (CustomFieldDef& def : fields) {
            ado::Recordset rs = descriptionRow(works->objConnect.Conn, def.Field);
            if (!rs.Eof())
                readRow(rs, def);
        }
    } catch (const AppError& e) {
        // Fields read before the error keep their description, the rest keep the values taken from
        // their columns, and the list is still sorted and returned.
        ShowDescriptionBox(e);
    }
    // Two undescribed fields compare as equal, so the stable sort leaves them in column order.
    // Fields numbered 3, none and 1 come out as 1, 3, none.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const CustomFieldDef& a, const CustomFieldDef& b) {
                         if (a.Described != b.Described)
                             return a.Described;
                         return a.Described && a.OrderNo < b.OrderNo;
                     });
    return fields;
}

// The first test that fails decides the message. The taken names come from the caller, so this
// check needs no connection of its own.
QString CheckNewField(const CustomFieldDef& def, const QStringList& existingColumns) {
    if (def.Field.isEmpty())
        return QStringLiteral("Please enter the field name");
    if (!SqlGuards::IsIdentifier(def.Field))
        return QStringLiteral("Invalid field name \"%1\": use letters, digits and _ only, not "
                              "starting with a digit")
            .arg(def.Field);
    if (!SqlGuards::IsNewName(def.Field))
        return SqlGuards::KeywordRefusal(QStringLiteral("field"), def.Field);
    if (def.Field.size() > kNameLength)
        return QStringLiteral("The field name may have at most %1 characters").arg(kNameLength);
    if (containsFolded(StandardColumns(), def.Field))
        return QStringLiteral("\"%1\" is a standard field of the links").arg(def.Field);
    if (containsFolded(existingColumns, def.Field))
        return QStringLiteral("The field \"%1\" exists already").arg(def.Field);
    if (columnType(def.FieldType).isEmpty() || def.FieldType == clsField::typeTinyInt)
        return QStringLiteral("Please choose the field type");
    // 1 and 255 pass, 0 and 256 are refused; for the other types the length is not looked at.
    if (def.FieldType == clsField::typeString && (def.Length < 1 || def.Length > kTextLength))
        return QStringLiteral("The length of a text field is 1 to %1 characters").arg(kTextLength);
    return QString();
}

// Tests on the text come first and the query runs last, so a typed statement reaches the database
// only after the SELECT and secret column checks let it through. A field that is no list returns
// after the label test, without connecting.
QString CheckDescription(const CustomFieldDef& def) {
    if (def.Label.size() > kLabelLength || def.LabelRtl.size() > kLabelLength)
        return QStringLiteral("A label may have at most %1 characters").arg(kLabelLength);
    if (def.CtlType != clsField::ctlCombo)
        return QString();
    if (def.ListSql.trimmed().isEmpty() || def.ValueField.isEmpty() || def.DescrField.isEmpty())
        return QStringLiteral("A list field needs its list query, key field and text field");
    if (!SqlGuards::IsSingleReadOnlySelect(def.ListSql))
        return QStringLiteral("Only a single SELECT statement that reads data is allowed here.") +
               SqlGuards::RefusedCallNote(def.ListSql);
    if (const QString secret = SqlGuards::SecretColumnRefusal(def.ListSql); !secret.isEmpty())
        return secret;
    if (!SqlGuards::IsIdentifier(def.ValueField) || !SqlGuards::IsIdentifier(def.DescrField))
        return QStringLiteral("The key field and the text field are column names of the query");
    std::optional<clsDbWorks> works = connect();
    if (!works)
        return QStringLiteral("Database connection failed");
    QStringList columns;
    try {
        ado::Recordset rs;
        const ado::Connection& cn = works->objConnect.Conn;
        // The first callable cancels the statement through its connection, the second opens it.
        // Both hold references to locals of this block and rs is read straight afterwards, so
        // neither may still be running when the call returns.
        WaitForTypedStatement(
            [&cn] { cn.Cancel(); },
            [&] { rs.OpenReadOnly(def.ListSql, cn, {}, ado::adOpenForwardOnly); });
        // A result without rows still has its field names, so a query on an empty table can pass.
        columns = rs.fieldNames();
    } catch (const AppError& e) {
        return QStringLiteral("The list query does not run: ") + e.Description();
    }
    if (!containsFolded(columns, def.ValueField) || !containsFolded(columns, def.DescrField))
        return QStringLiteral("The list query has no column \"%1\" or \"%2\"")
            .arg(def.ValueField, def.DescrField);
    return QString();
}

namespace {

// Runs the work in one transaction on a connection of its own: committed
// when it gives true, rolled back when it gives false or fails (shown).
template <class Work> bool inTransaction(Work work) {
    std::optional<clsDbWorks> works = connect();
    if (!works)
        return false;
    try {
        // Declared after works and inside the try, so on an early return or an exception it ends
        // while the connection still exists, and before the error box waits for the user.
        ado::Transaction trans(works->objConnect.Conn);
        if (!work(*works, works->objConnect.Conn))
            return false;
        trans.Commit();
        return true;
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
        return false;
    }
}

// Stores the description row (placed after the last field when it is new),
// after making the column when asked; both or neither.
bool store(CustomFieldDef& def, bool makeColumn) {
    const bool stored = inTransaction([&](clsDbWorks& works, ado::Connection& cn) {
        if (makeColumn &&
            !works.CreateField(Variant(kLinks), Variant(def.Field),
                               Variant(columnType(def.FieldType)), Variant(int32_t(def.Length)),
                               Variant(int32_t(2)), Variant()))
            return false;
        // Looked up even when the column has just been made, so a row already there under this
        // name is overwritten and not doubled.
        ado::Recordset rs = descriptionRow(cn, def.Field);
        if (rs.Eof()) {
            // Only a new row gets a fresh number. An existing one is written with the number the
            // definition carries, so saving an edit does not move the field.
            def.OrderNo = nextOrderNo(cn);
            rs.AddNew();
        }
        writeRow(rs, def);
        return true;
    });
    // Set only after the commit, because SwapOrder takes this flag as proof that there is a row to
    // update.
    if (stored)
        def.Described = true;
    return stored;
}

bool refused(const QString& why) {
    if (why.isEmpty())
        return false;
    MsgBox(why, vbExclamation);
    return true;
}

} // namespace

// A refused name skips CheckDescription, so the user sees one box and no list query is run in
// vain.
bool AddField(CustomFieldDef& def) {
    QString why = CheckNewField(def, CustomColumns());
    if (why.isEmpty())
        why = CheckDescription(def);
    return !refused(why) && store(def, true);
}

// The name needs no check here: with no column to make, def.Field travels only as a parameter or a
// field value, not as SQL text.
bool SaveDescription(CustomFieldDef& def) {
    return !refused(CheckDescription(def)) && store(def, false);
}

bool RemoveField(const QString& field) {
    // The name becomes part of the DROP statement's text, where a parameter cannot stand, so it
    // must be a plain identifier. Standard columns are refused in any letter case.
    if (!SqlGuards::IsIdentifier(field) || containsFolded(StandardColumns(), field)) {
        MsgBox(QStringLiteral("\"%1\" cannot be removed").arg(field), vbExclamation);
        return false;
    }
    return inTransaction([&](clsDbWorks&, ado::Connection& cn) {
        // If dropping the column fails after this, the exception undoes the delete too, and the
        // field keeps its description.
        cn.Execute(QStringLiteral("DELETE FROM t_field_defs WHERE [TABLE]=? AND [FIELD]=?"),
                   ado::Params{Variant(kLinks), Variant(field)});
        cn.Execute(DdlText::DropColumn(kLinks, field));
        return true;
    });
}

bool SwapOrder(CustomFieldDef& first, CustomFieldDef& second) {
    if (!first.Described || !second.Described)
        return false;
    // Equal numbers (rows written by hand) still give two places.
    const int16_t a = second.OrderNo;
    // Numbers 3 and 5 become 5 and 3; equal numbers 4 and 4 become 4 for the first and 5 for the
    // second.
    const int16_t b = first.OrderNo == a ? static_cast<int16_t>(a + 1) : first.OrderNo;
    const bool swapped = inTransaction([&](clsDbWorks&, ado::Connection& cn) {
        const QString sql =
            QStringLiteral("UPDATE t_field_defs SET ORDNO=? WHERE [TABLE]=? AND [FIELD]=?");
        cn.Execute(sql, ado::Params{Variant(int32_t(a)), Variant(kLinks), Variant(first.Field)});
        cn.Execute(sql, ado::Params{Variant(int32_t(b)), Variant(kLinks), Variant(second.Field)});
        return true;
    });
    if (swapped) {
        // Changed only after the commit, so after a failed swap the definitions still agree with
        // the table.
        first.OrderNo = a;
        second.OrderNo = b;
    }
    return swapped;
}

void RefreshCachedList(const CustomFieldDef& def) {
    if (def.CtlType != clsField::ctlCombo)
        return;
    const QString name = kLinks + QLatin1Char('.') + def.Field;
    // A list already cached is loaded again in place, so code holding the same shared pointer sees
    // the new values.
    std::shared_ptr<clsList1> list = gListBuffer().GetListObject(name);
    const bool cached = static_cast<bool>(list);
    if (!cached)
        list = std::make_shared<clsList1>();
    list->LoadList(def.ListSql, def.ValueField, def.DescrField);
    list->Name = name;
    // A new list joins the cache only once it is loaded and named; if LoadList throws, the cache
    // does not get a half-made entry.
    if (!cached)
        gListBuffer().AddListObject(list);
}

} // namespace CustomFieldStore
