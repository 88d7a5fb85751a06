/*
 * Describes the upgrade of the database's schema as an ordered list of steps; nothing here runs
 * them. Small builders fill one step or one column definition each, and UpgradeStepList strings
 * the steps together: first those without a version of their own, then those listed under the
 * version that brings them. New tables take their columns from one lookup table, keyed by table
 * name. The order is part of the meaning, since later steps index, fill or alter what earlier ones
 * create. The current schema version is derived from the same list.
 */
#include "UpgradeSteps.h"

#include "KeyCounter.h"

#include <algorithm>
#include <utility>

namespace {

// Flags are stored as -1 for true and 0 for false, not as 1. Size stays 0 for types written
// without a length, such as INT or Memo.
ColumnDef col(const char* name, const char* type, int16_t size = 0, bool notNull = false) {
    ColumnDef d;
    d.Name = QString::fromUtf8(name);
    d.TypeName = QString::fromUtf8(type);
    d.Size = size;
    d.NotNull = notNull ? -1 : 0;
    return d;
}

// One column carries the key of the whole table. For a key of several columns keyColumns names
// them all, and the others are plain columns marked not null.
ColumnDef keyCol(const char* name, const char* type, int16_t size, const char* keyName,
                 const char* keyColumns) {
    ColumnDef d = col(name, type, size, true);
    d.IsKey = -1;
    d.KeyName = QString::fromUtf8(keyName);
    d.KeyColumns = QString::fromUtf8(keyColumns);
    return d;
}

// Takes and returns the definition by value, so it can wrap a call of col(). The default is kept
// as text, "0" and not the number 0.
ColumnDef withDefault(ColumnDef d, const char* value) {
    d.DefaultValue = Variant(QString::fromUtf8(value));
    return d;
}

// Nullable INT columns in the order given, for the runs of positions and sizes in the wider
// tables.
ColumnDefList ints(std::initializer_list<const char*> names) {
    ColumnDefList out;
    for (const char* n : names)
        out.push_back(col(n, "INT"));
    return out;
}

void append(ColumnDefList& to, const ColumnDefList& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Long texts: a bounded varchar on the server, a memo in the file.
ColumnDef longText(const char* name, bool sql, const char* serverType, int16_t serverSize) {
    // The server type and size are ignored for the file engine, whose Memo has no declared length.
    return sql ? col(name, serverType, serverSize) : col(name, "Memo");
}

// The flag is unused where a table has the same columns on both engines; it stays in the signature
// because kTableDefs holds all these functions under one pointer type.
ColumnDefList authorsDefs(bool) {
    return {keyCol("auId", "int", 0, "idxAuId", "auId"), col("auName", "varchar", 25)};
}

ColumnDefList permitsDefs(bool) {
    return {keyCol("PERMIT_ID", "INT", 0, "pkPermitID", "PERMIT_ID"), col("PERMIT_H", "TEXT", 50),
            col("PERMIT_E", "TEXT", 50)};
}

// The key covers PERMIT_ID and UserName together: a user may hold several permits, each with its
// own password, but the same permit only once.
ColumnDefList userPermitsDefs(bool) {
    return {col("PERMIT_ID", "INT", 0, true),
            keyCol("UserName", "TEXT", 20, "pkUserPermit", "PERMIT_ID,UserName"),
            col("PermitPwd", "TEXT", 20)};
}

ColumnDefList renameLogDefs(bool sql) {
    // The database numbers these rows itself, so this id needs no counter in the program.
    ColumnDef id = keyCol("RENAME_ID", "INT", 0, "pkRenameID", "RENAME_ID");
    id.IsIdentity = -1;
    return {id,
            longText("PathBefore", sql, "Varchar", 2000),
            longText("PathAfter", sql, "Varchar", 2000),
            col("DateChanged", "DATETIME"),
            col("UserName", "Varchar", 25),
            col("SysUser", "Varchar", 25),
            col("Machine", "Varchar", 25)};
}

// The key is the pair of table and field, so a field is described once per table. The column
// field_type is not among these: a later step of the list adds it.
ColumnDefList customFieldsDefs(bool sql) {
    ColumnDefList d{col("TBLNAME", "nVarchar", 50, true),
                    keyCol("FLDNAME", "nVarchar", 50, "pkCustmFields", "TBLNAME,FLDNAME")};
    append(d, ints({"LENGTH", "ORDNO", "ControlType"}));
    d.push_back(col("LabelTxt20", "nVarchar", 20));
    d.push_back(col("LabelTxt20Rtl", "nVarchar", 20));
    append(d, ints({"lblPositionLeft", "lblPositionLeftRtl", "lblPositionWidth", "ctlPositionTop",
                    "ctlPositionLeft", "ctlPositionLeftRtl", "ctlPositionWidth"}));
    d.push_back(col("isForeignList", "BIT"));
    d.push_back(longText("FillSql", sql, "nVarchar", 500));
    d.push_back(col("ValueField", "nVarchar", 50));
    d.push_back(col("DescrField", "nVarchar", 50));
    return d;
}

ColumnDefList configDefs(bool) {
    return {keyCol("ConfigId", "INT", 0, "pkConfigId", "ConfigId"),
            col("ConfigName", "Varchar", 50), col("Description", "Varchar", 250),
            col("Val", "Varchar", 250)};
}

ColumnDefList fieldTypesDefs(bool) {
    return {keyCol("ft_id", "INT", 0, "pk_ft_id", "ft_id"),
            col("ft_description", "nVarchar", 20, true)};
}

// TABLE, FIELD and Default are reserved words, so the brackets are part of the names here and must
// be repeated in the key's column list.
ColumnDefList fieldDefsDefs(bool sql) {
    ColumnDefList d{col("[TABLE]", "nVarchar", 50, true),
                    keyCol("[FIELD]", "nVarchar", 50, "pk_field_defs", "[TABLE],[FIELD]")};
    append(d, ints({"LENGTH", "ORDNO", "ControlType", "fieldType"}));
    d.push_back(withDefault(col("Required", "BIT"), "0"));
    d.push_back(withDefault(col("Enabled", "BIT"), "0"));
    d.push_back(col("[Default]", "nVarchar", 20));
    d.push_back(col("LabelTxt20", "nVarchar", 20));
    d.push_back(col("LabelTxt20Rtl", "nVarchar", 20));
    append(d, ints({"lblPositionLeft", "lblPositionLeftRtl", "lblPositionWidth", "ctlPositionTop",
                    "ctlPositionLeft", "ctlPositionLeftRtl", "ctlPositionWidth"}));
    d.push_back(withDefault(col("ShowInList", "BIT"), "0"));
    d.push_back(col("ColumnNo", "INT"));
    d.push_back(col("ColumnCaption", "nVarchar", 50));
    d.push_back(col("ColumnWidth", "INT"));
    d.push_back(longText("sql_select", sql, "nVarchar", 500));
    d.push_back(col("sql_order", "nVarchar", 100));
    d.push_back(col("ValueField", "nVarchar", 25));
    d.push_back(col("DescrField", "nVarchar", 25));
    return d;
}

// With these defaults a row that names only its table is managed and open to editing and design,
// but not to deletion. Incrementation 2 is the id that incrementTypeSeed calls 'Autonext'.
ColumnDefList tableDefsDefs(bool) {
    return {keyCol("[TABLE]", "nVarchar", 50, "pk_table_defs", "[TABLE]"),
            col("PrimaryKeyField", "nVarchar", 50),
            col("DescriptionField", "nVarchar", 50),
            col("table_description", "nVarchar", 25),
            col("table_role", "nVarchar", 50),
            withDefault(col("Incrementation", "TINYINT"), "2"),
            withDefault(col("managed", "BIT"), "1"),
            withDefault(col("allow_edit", "BIT"), "1"),
            withDefault(col("allow_design", "BIT"), "1"),
            withDefault(col("allow_delete", "BIT"), "0")};
}

ColumnDefList fieldCtlsDefs(bool) {
    return {keyCol("ctl_type_id", "INT", 0, "pk_field_ctls", "[ctl_type_id]"),
            col("ctl_type", "nVarchar", 25)};
}

ColumnDefList incrementTypeDefs(bool) {
    return {keyCol("incr_type_id", "int", 0, "pk_t_increment_type", "incr_type_id"),
            col("incr_type", "varchar", 25)};
}

ColumnDefList fileTypesDefs(bool) {
    return {keyCol("ftype_id", "INT", 0, "pk_t_file_types", "ftype_id"),
            col("ftype_ext", "TEXT", 10), col("capture_events", "BIT")};
}

ColumnDefList professionDefs(bool) {
    return {keyCol("prof_id", "INT", 0, "pk_t_profession", "prof_id"), col("prof_name", "TEXT", 25),
            col("license", "BIT"), col("salary", "INT")};
}

// One row per table, holding the last key given out. LAST_KEY may not be null, so whoever inserts
// a row must supply a number.
ColumnDefList keyCountersDefs(bool) {
    return {keyCol("TABLE_NAME", "varchar", 50, "pkKeyCounters", "TABLE_NAME"),
            col("LAST_KEY", "INT", 0, true)};
}

// Pairs a table's name with the function that lists its columns; the function's argument is true
// for a server.
struct TableDefsEntry {
    const char* table;
    ColumnDefList (*defs)(bool);
};

// Every table that create() is called for needs an entry here. Names are compared with their case,
// so "T_CONFIG" and "t_config" would be different entries.
const TableDefsEntry kTableDefs[] = {
    {"T_AUTHORS", authorsDefs},
    {"T_PERMITS", permitsDefs},
    {"T_UserPermits", userPermitsDefs},
    {"T_RENAMELOG", renameLogDefs},
    {"t_CustomFields", customFieldsDefs},
    {"T_CONFIG", configDefs},
    {"t_field_types", fieldTypesDefs},
    {"t_field_defs", fieldDefsDefs},
    {"t_table_defs", tableDefsDefs},
    {"t_field_ctls", fieldCtlsDefs},
    {"t_increment_type", incrementTypeDefs},
    {"t_file_types", fileTypesDefs},
    {"t_profession", professionDefs},
    {"T_KEY_COUNTERS", keyCountersDefs},
};

// Makes one complete insert per row, the prefix followed by the values: "insert into t_field_ctls
// (ctl_type_id, ctl_type) values " and "(1,'Text')" give one statement. The texts are read as
// UTF-8, which the Hebrew labels in fieldDefsSeed need.
QStringList rows(const char* prefix, std::initializer_list<const char*> values) {
    QStringList out;
    for (const char* v : values)
        out << QString::fromUtf8(prefix) + QString::fromUtf8(v);
    return out;
}

// Values match the column list by position: LENGTH is 100, ORDNO 1 and ControlType 2, a combo
// filled by the FillSql statement. field_type cannot be named here, because the table does not
// have that column yet when it is created and filled.
QStringList customFieldsSeed() {
    return {QStringLiteral(
        "insert into t_CustomFields "
        "(TBLNAME, FLDNAME, LENGTH, ORDNO, ControlType, LabelTxt20, LabelTxt20Rtl,"
        "lblPositionLeft, lblPositionLeftRtl, lblPositionWidth, ctlPositionTop,"
        "ctlPositionLeft, ctlPositionLeftRtl, ctlPositionWidth, isForeignList, FillSql,"
        "ValueField, DescrField)"
        "Values "
        "('T_LINKS','StatusId',100,1,2,'Status','Status',50,4850,1200,380,1140,1,4940,"
        "0,'Select StatusId, StatusName FROM T_STATUS','StatusId','StatusName')")};
}

// fieldDefsSeed uses these ids in its fieldType column, so a number must keep its meaning once
// databases hold it.
QStringList fieldTypesSeed() {
    return rows("insert into t_field_types (ft_id, ft_description) values ",
                {"(1,'String')", "(2,'Integer')", "(3,'Date')", "(4,'Boolean')", "(5,'Decimal')"});
}

// Each row gives 26 values in the order of the column list; a new column needs a value at the same
// place in every row. For doc_author, 20,2,2,1,0,1 reads as length 20, second in order, combo,
// String, not required, enabled. That combo stores the author's name itself, while the one for
// profession stores prof_id and shows prof_name. The key fields are required but kept out of
// lists, with ShowInList 0 and column width 0.
QStringList fieldDefsSeed() {
    return rows(
        "insert into t_field_defs([TABLE],[FIELD],[LENGTH],[ORDNO],[ControlType],[fieldType],"
        "[Required],[Enabled],[Default],[LabelTxt20],[LabelTxt20Rtl],[lblPositionLeft],"
        "[lblPositionLeftRtl],[lblPositionWidth],[ctlPositionTop],[ctlPositionLeft],"
        "[ctlPositionLeftRtl],[ctlPositionWidth],[ShowInList],[ColumnNo],[ColumnCaption],"
        "[ColumnWidth],[sql_select],[sql_order],[ValueField],[DescrField]) values ",
        {
            "( 'T_AUTHORS','auId',Null,1,1,2,1,1,Null,'code',Null,Null,Null,Null,Null,Null,Null,"
            "Null,0,Null,'code',0,Null,Null,Null,Null)",
            "( 'T_AUTHORS','auName',25,2,1,1,1,1,Null,'auName',Null,Null,Null,Null,Null,Null,Null,"
            "Null,1,1,'auName',2000,Null,Null,Null,Null)",
            "( 't_file_types','capture_events',Null,3,1,4,0,1,Null,'Capture shell events',Null,"
            "Null,Null,Null,Null,Null,Null,Null,1,2,'Capture shell events',2000,Null,Null,Null,"
            "Null)",
            "( 't_file_types','ftype_ext',10,2,1,1,1,1,Null,'File type extension',Null,Null,Null,"
            "Null,Null,Null,Null,Null,1,1,'File type extension',2000,Null,Null,Null,Null)",
            "( 't_file_types','ftype_id',Null,1,1,2,1,1,Null,'code',Null,Null,Null,Null,Null,Null,"
            "Null,Null,0,Null,'code',0,Null,Null,Null,Null)",
            "( 'T_KEYS','KEY_ID',Null,1,1,2,1,1,Null,'code',Null,Null,Null,Null,Null,Null,Null,"
            "Null,0,Null,'code',0,Null,Null,Null,Null)",
            "( 'T_KEYS','KEY_NAME',50,2,1,1,1,1,Null,'KEY_NAME',Null,Null,Null,Null,Null,Null,Null,"
            "Null,1,1,'KEY_NAME',2000,Null,Null,Null,Null)",
            "( 'T_LINKS','doc_author',20,2,2,1,0,1,Null,'doc_author',Null,Null,Null,Null,Null,Null,"
            "Null,Null,1,2,'doc_author',2000,'select auName, auName from T_AUTHORS where auName is "
            "not null order by auName',Null,'auName','auName')",
            "( 'T_LINKS','profession',Null,4,2,2,0,1,Null,'profession','מקצוע',Null,Null,Null,Null,"
            "Null,Null,Null,1,4,'profession',2000,'select prof_id,prof_name from t_profession "
            "where prof_name is not null order by prof_name',Null,'prof_id','prof_name')",
            "( 'T_LINKS','teudat_z',12,3,1,1,0,1,Null,'תעודת זהות','תעודת זהות',Null,Null,Null,"
            "Null,Null,Null,Null,1,3,'תעודת זהות',2000,Null,Null,Null,Null)",
            "( 't_profession','license',Null,3,1,4,0,1,Null,'license','רשיון',Null,Null,Null,Null,"
            "Null,Null,Null,1,2,'license',2000,Null,Null,Null,Null)",
            "( 't_profession','prof_id',Null,1,1,2,1,1,Null,'Key',Null,Null,Null,Null,Null,Null,"
            "Null,Null,0,Null,'Key',0,Null,Null,Null,Null)",
            "( 't_profession','prof_name',25,2,1,1,1,1,Null,'prof_name','מקצוע',Null,Null,Null,"
            "Null,Null,Null,Null,1,1,'prof_name',2000,Null,Null,Null,Null)",
            "( 't_profession','salary',Null,4,1,2,0,1,Null,'salary','סחר',Null,Null,Null,Null,Null,"
            "Null,Null,1,3,'salary',2000,Null,Null,Null,Null)",
        });
}

// The last four values are managed, allow_edit, allow_design and allow_delete. T_LINKS ends in
// 1,0,1,0: its design may change but its rows are not edited through these definitions. Only
// t_profession allows deletion.
QStringList tableDefsSeed() {
    return rows("insert into t_table_defs([TABLE],[PrimaryKeyField],[DescriptionField],"
                "[table_description],[table_role],[Incrementation],[managed],[allow_edit],"
                "[allow_design],[allow_delete]) values ",
                {"( 'T_AUTHORS','auId','auName','AUTHORS',3,2,1,1,1,0)",
                 "( 't_file_types','ftype_id','ftype_ext','File Types',2,2,1,1,0,0)",
                 "( 'T_KEYS','KEY_ID','KEY_NAME','KEYS',4,2,1,1,1,0)",
                 "( 'T_LINKS','LINK_ID','NAME','Document Data',1,2,1,0,1,0)",
                 "( 't_profession','prof_id','prof_name','profession',Null,2,1,1,1,1)"});
}

// These are the ids that the ControlType columns of the field definitions hold.
QStringList fieldCtlsSeed() {
    return rows("insert into t_field_ctls (ctl_type_id, ctl_type) values ",
                {"(1,'Text')", "(2,'Combo')", "(3,'Checkbox')", "(4,'NoControl')"});
}

// The rows of tableDefsSeed all use 2, which is also the column's default.
QStringList incrementTypeSeed() {
    return rows("insert into t_increment_type (incr_type_id, incr_type) values ",
                {"(0,'None')", "(1,'Identity')", "(2,'Autonext')"});
}

// Extensions are stored in capitals and without the dot, so a comparison with a file's name has to
// allow for both.
QStringList fileTypesSeed() {
    return rows("insert into t_file_types (ftype_id, ftype_ext,capture_events) values ",
                {"(1,'DOC',1)", "(2,'PPT',1)", "(3,'BMP',1)", "(4,'XLS',1)", "(5,'GIF',1)",
                 "(6,'HTM',1)", "(7,'PCX',1)", "(8,'TXT',1)", "(9,'JPG',1)", "(10,'RTF',1)",
                 "(11,'PDF',1)"});
}

// Size and default are empty Variants when not given, which differs from zero: KIND passes 0 and
// so asks for a default of 0, while SHARED asks for none.
UpgradeStep add(UpgradeStep::Database db, const char* table, const char* column, const char* type,
                Variant size = Variant(), Variant defaultValue = Variant()) {
    UpgradeStep s{};
    s.kind = UpgradeStep::AddColumn;
    s.database = db;
    s.table = QString::fromUtf8(table);
    s.column = QString::fromUtf8(column);
    s.typeName = QString::fromUtf8(type);
    s.size = size;
    s.defaultValue = defaultValue;
    return s;
}

// The old column is always USER, a reserved word: oldColumn carries the brackets and column the
// bare name. The size 25 is that of the supplied tables' [USER] column, so the stored names fit.
UpgradeStep rename(UpgradeStep::Database db, const char* table, const char* newColumn) {
    UpgradeStep s{};
    s.kind = UpgradeStep::RenameColumn;
    s.database = db;
    s.table = QString::fromUtf8(table);
    s.column = QStringLiteral("USER");
    s.oldColumn = QStringLiteral("[USER]");
    s.newColumn = QString::fromUtf8(newColumn);
    s.typeName = QStringLiteral("Varchar");
    s.size = Variant(int32_t(25));
    return s;
}

// The columns come from UpgradeTableDefs, so a name without an entry in kTableDefs would give a
// step with no columns. The seed rows belong to the same step as the table they fill.
UpgradeStep create(const char* table, bool sql, QStringList seed = {}) {
    UpgradeStep s{};
    s.kind = UpgradeStep::CreateTable;
    s.database = UpgradeStep::Main;
    s.table = QString::fromUtf8(table);
    s.defs = UpgradeTableDefs(s.table, sql);
    s.seedRows = std::move(seed);
    return s;
}

// An index changes no stored row; the loads by folder, by page, by date and
// by topic read through these instead of the whole table (a folder's links
// in their keys' order, unsorted).
UpgradeStep index(const char* table, const char* name, const char* columns) {
    // The column field holds the whole list as one text, such as "FOLDER_ID, LINK_ID", or an
    // expression such as "EXACTTEXT(PATH)". The step is for the main database unless inLog() moves
    // it.
    UpgradeStep s{};
    s.kind = UpgradeStep::CreateIndex;
    s.database = UpgradeStep::Main;
    s.table = QString::fromUtf8(table);
    s.index = QString::fromUtf8(name);
    s.column = QString::fromUtf8(columns);
    return s;
}

// An index is dropped by its table and name alone, so the column list is left empty.
UpgradeStep dropIndex(const char* table, const char* name) {
    UpgradeStep s = index(table, name, "");
    s.kind = UpgradeStep::DropIndex;
    return s;
}

// Passwords an older version kept in the clear are hashed, not at their
// users' next login; the column then holds hash strings.
UpgradeStep hashSecrets(const char* table, const char* column) {
    // The step brings the column's size with it: PermitPwd is created with 20 characters, and the
    // step carries 128 for the hash strings.
    UpgradeStep s{};
    s.kind = UpgradeStep::HashSecrets;
    s.database = UpgradeStep::Main;
    s.table = QString::fromLatin1(table);
    s.column = QString::fromLatin1(column);
    s.size = Variant(int32_t(128));
    return s;
}

// This step concerns the database as a whole, so it names no table or column.
UpgradeStep dialectFunctions() {
    UpgradeStep s{};
    s.kind = UpgradeStep::DialectFunctions;
    s.database = UpgradeStep::Main;
    return s;
}

// The list holds this step twice, first among the steps without a version and again under version
// 7. Both take the one definition from LinkTextIndex, so they cannot differ.
UpgradeStep linkTextIndex() {
    UpgradeStep s{};
    s.kind = UpgradeStep::TextIndex;
    s.database = UpgradeStep::Main;
    s.table = QStringLiteral("T_LINKS");
    s.textIndex = LinkTextIndex();
    return s;
}

// Works on a copy of a finished step, so the builders that always set Main can serve the log
// database too.
UpgradeStep inLog(UpgradeStep s) {
    s.database = UpgradeStep::Log;
    return s;
}

// The permit rows are asked for by a flag instead of seedRows, so the list itself contains no
// permit texts.
UpgradeStep seededWithPermits(UpgradeStep s) {
    s.seedPermits = true;
    return s;
}

} // namespace

// In order: the index's name, its table, the key that leads back to the row, and the columns whose
// text is indexed. It is visible outside this unit, so that other code can use the same definition
// as the upgrade.
ado::TextIndex LinkTextIndex() {
    return {QStringLiteral("T_LINKS_TEXT"),
            QStringLiteral("T_LINKS"),
            QStringLiteral("LINK_ID"),
            {QStringLiteral("NAME"), QStringLiteral("NOTE")}};
}

// An unknown table gives an empty list and no error, so the caller has to notice a misspelt name.
ColumnDefList UpgradeTableDefs(const QString& table, bool sqlProvider) {
    for (const TableDefsEntry& e : kTableDefs)
        if (table == QLatin1String(e.table))
            return e.defs(sqlProvider);
    return {};
}

// The flag changes only the column definitions of created tables; the steps, their order and their
// versions are the same for both engines.
std::vector<UpgradeStep> UpgradeStepList(bool sql) {
    using S = UpgradeStep;
    const Variant n25(int32_t(25));
    const Variant n12(int32_t(12));
    // The steps also meet columns that are there already: a newly supplied T_LINKS has MACHINE,
    // KIND and HeadPage from the start, while the supplied T_LOG lacks MACHINE and still has USER.
    // T_LOG's column must become SYSUSER before the index on SysUser further down.
    std::vector<S> steps{
        add(S::Main, "T_LINKS", "MACHINE", "TEXT", n25),
        add(S::Main, "T_LINKS", "KIND", "TINYINT", Variant(), Variant(int32_t(0))),
        add(S::Main, "T_LINKS", "SHARED", "BIT"),
        add(S::Log, "T_LOG", "MACHINE", "TEXT", n25),
        add(S::Main, "T_KEYS", "ParentKey", "INT"),
        add(S::Main, "T_LINKS", "HeadPage", "INT"),
        add(S::Main, "T_LINKS", "SysUser", "TEXT", n25),
        create("T_AUTHORS", sql),
        add(S::Main, "T_LINKS", "AuthorId", "INT"),
        add(S::Main, "T_LINKS", "AuthorName", "TEXT", n25),
        rename(S::Main, "T_LINKS", "UserName"),
        rename(S::Log, "T_LOG", "SYSUSER"),
        seededWithPermits(create("T_PERMITS", sql)),
        create("T_UserPermits", sql),
        create("T_RENAMELOG", sql),
        create("t_CustomFields", sql, customFieldsSeed()),
        create("T_CONFIG", sql),
    };
    // Here column names what is looked for and statement is what runs when it is absent. The step
    // has to follow the creation of t_CustomFields, whose definition leaves field_type out.
    S customType{};
    customType.kind = S::ExecuteWhenColumnMissing;
    customType.database = S::Main;
    customType.table = QStringLiteral("t_CustomFields");
    customType.column = QStringLiteral("field_type");
    customType.statement = QStringLiteral("alter table t_CustomFields add field_type int null");
    steps.push_back(customType);

    // The tables that describe fields and the small lists of ids they refer to are created
    // together, each with its rows in the same step.
    steps.push_back(create("t_field_types", sql, fieldTypesSeed()));
    steps.push_back(create("t_field_defs", sql, fieldDefsSeed()));
    steps.push_back(create("t_table_defs", sql, tableDefsSeed()));
    steps.push_back(create("t_field_ctls", sql, fieldCtlsSeed()));
    steps.push_back(create("t_increment_type", sql, incrementTypeSeed()));
    steps.push_back(create("t_file_types", sql, fileTypesSeed()));
    // The table starts empty, though t_field_defs and t_table_defs already describe it; its rows
    // are left to the users. The profession column added to T_LINKS below holds its prof_id.
    steps.push_back(create("t_profession", sql));
    // The 12 characters agree with the LENGTH that fieldDefsSeed gives teudat_z; change both
    // together.
    steps.push_back(add(S::Main, "T_LINKS", "teudat_z", "TEXT", n12));
    steps.push_back(add(S::Main, "T_LINKS", "profession", "INT"));
    // The indexes come after the steps that add their columns, since an older T_LINKS has no
    // HeadPage before its step ran. The elements of such a list are const, so each step is copied
    // into the vector.
    for (const UpgradeStep& s : {index("T_LINKS", "idxLinksFolderKey", "FOLDER_ID, LINK_ID"),
                                 index("T_LINKS", "idxLinksHeadPage", "HeadPage"),
                                 index("T_LINKS", "idxLinksDateOpen", "DATE_OPEN"),
                                 index("T_LINK_INDEX", "idxLinkIndexLink", "LINK_ID"),
                                 index("T_LINK_INDEX", "idxLinkIndexKey", "KEY_ID")})
        steps.push_back(s);
    // The search finds a part of the links' names and notes through it.
    steps.push_back(linkTextIndex());
    // Report columns are found by a free-text role; the supplied table kept
    // it as a number.
    S roleText{};
    // The supplied t_view_defs declares field_role as INT; the step asks for a text of 50
    // characters in its place.
    roleText.kind = S::ColumnToText;
    roleText.database = S::Main;
    roleText.table = QStringLiteral("t_view_defs");
    roleText.column = QStringLiteral("field_role");
    roleText.size = Variant(int32_t(50));
    steps.push_back(roleText);
    // The log viewer looks rows up by user and by a range of days.
    for (const UpgradeStep& s : {inLog(index("T_LOG", "idxLogUserDate", "SysUser, DATE_ID")),
                                 inLog(index("T_LOG", "idxLogDate", "DATE_ID"))})
        steps.push_back(s);

    // Changes since the database keeps its version: one entry each, under
    // the version that brings it.
    const std::pair<int, UpgradeStep> versioned[] = {
        // The folder's links are read through (FOLDER_ID, LINK_ID).
        {2, dropIndex("T_LINKS", "idxLinksFolder")},
        // Renames find a file's links, or a folder's, by the path as the
        // file system spells it.
        {2, index("T_LINKS", "idxLinksPath", "EXACTTEXT(PATH)")},
        {2, inLog(index("T_LOG", "idxLogPath", "EXACTTEXT(PATH)"))},
        // The columns that hold secrets keep no password in the clear.
        {3, hashSecrets("T_USERS", "UserPwd")},
        {3, hashSecrets("T_UserPermits", "PermitPwd")},
        // The identity of a link's file, written with the link, so that the
        // watcher knows it from the moment the link exists.
        {4, add(UpgradeStep::Main, "T_LINKS", "FILE_ID", "Varchar", Variant(int32_t(400)))},
        // Keys are never handed out twice: the counters start past every key
        // stored, so a key deleted before the upgrade is not met again either.
        {5, create("T_KEY_COUNTERS", sql,
                   KeyCounter::SeedStatements(
                       {QStringLiteral("T_LINKS.LINK_ID"), QStringLiteral("T_FOLDERS.FOLDER_ID"),
                        QStringLiteral("T_KEYS.KEY_ID"), QStringLiteral("T_AUTHORS.auId")}))},
        // Lists and reports written on the file give the same rows on a
        // server: it gets the file engine's functions (the file has its own).
        {6, dialectFunctions()},
        // The server plans a search from finer statistics of the index.
        {7, linkTextIndex()},
    };
    // The array is const, so each entry is taken by value and the move empties only that copy. The
    // version is set here and not in the builders: {2, dropIndex(...)} becomes a step with version
    // 2. The entries keep their written order, so a new one belongs at the end, under a higher
    // number.
    for (auto [version, step] : versioned) {
        step.version = version;
        steps.push_back(std::move(step));
    }
    return steps;
}

// Taking the highest version in the list, at present 7, means there is no separate constant to
// keep in step: an entry added under 8 raises the answer to 8. Either engine's list would do,
// because the versions do not depend on the flag. The whole list is built anew at each call.
int CurrentSchemaVersion() {
    int version = 0;
    for (const UpgradeStep& s : UpgradeStepList(false))
        version = std::max(version, s.version);
    return version;
}
