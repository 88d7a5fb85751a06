/*
 * Reads the structure of a database and changes it: lists fields and indexes, finds tables and
 * keys, creates tables and columns, and checks a user's SELECT. Names, types and statements are
 * tested with SqlGuards first, and a refusal shows a box and ends the call before any SQL runs.
 * The DbWorksText functions then build the DDL text, which objConnect executes. The clsDbWorks
 * methods share objConnect, so Connect comes first; GetNextTableId opens its own connection from
 * the active descriptor.
 */
#include "clsDbWorks.h"

#include "ConnectionErrors.h"
#include "ConnectionGlobals.h"
#include "DdlText.h"
#include "SqlGuards.h"
#include "TypedStatementWait.h"

#include "DataLog.h"
#include "app/foundation/ValueConversions.h"
#include "platform/core/SwallowedError.h"
#include "platform/ui/MsgBox.h"

namespace {

void refuseName(const QString& what, const QString& name) {
    MsgBox(QStringLiteral("Invalid ") + what + QStringLiteral(" name \"") + name +
               QStringLiteral("\": use letters, digits and _ only, not starting with a digit"),
           vbExclamation);
}

// A name the statement creates: a plain name that no engine reads as SQL.
bool acceptNewName(const QString& what, const QString& name) {
    // The form of the name is tested before the keyword check, so the keyword message is shown
    // just for names that are otherwise well formed.
    if (!SqlGuards::IsIdentifier(name)) {
        refuseName(what, name);
        return false;
    }
    if (!SqlGuards::IsNewName(name)) {
        MsgBox(SqlGuards::KeywordRefusal(what, name), vbExclamation);
        return false;
    }
    return true;
}

void refuseType(const QString& typeName) {
    MsgBox(QStringLiteral("Unknown field type \"") + typeName + QStringLiteral("\""),
           vbExclamation);
}

void refuseSql(const QString& sql) {
    MsgBox(QStringLiteral("Only a single SELECT statement that reads data is allowed here.") +
               SqlGuards::RefusedCallNote(sql),
           vbExclamation);
}

// The 25 rowset columns, in the fields' order, with the field each fills.
struct IndexColumn {
    const char* column;
    // A pointer to a member, so one loop can fill the fields of clsDbIndex by column name.
    Variant clsDbIndex::*field;
};

const IndexColumn kIndexColumns[] = {
    {"TABLE_CATALOG", &clsDbIndex::TABLE_CATALOG},
    {"TABLE_SCHEMA", &clsDbIndex::TABLE_SCHEMA},
    {"TABLE_NAME", &clsDbIndex::TABLE_NAME},
    {"INDEX_CATALOG", &clsDbIndex::INDEX_CATALOG},
    {"INDEX_SCHEMA", &clsDbIndex::INDEX_SCHEMA},
    {"INDEX_NAME", &clsDbIndex::INDEX_NAME},
    {"PRIMARY_KEY", &clsDbIndex::PRIMARY_KEY},
    {"UNIQUE", &clsDbIndex::Unique},
    {"CLUSTERED", &clsDbIndex::CLUSTERED},
    {"TYPE", &clsDbIndex::INDEX_TYPE},
    {"FILL_FACTOR", &clsDbIndex::FILL_FACTOR},
    {"INITIAL_SIZE", &clsDbIndex::INITIAL_SIZE},
    {"NULLS", &clsDbIndex::NULLS},
    {"SORT_BOOKMARKS", &clsDbIndex::SORT_BOOKMARKS},
    {"AUTO_UPDATE", &clsDbIndex::AUTO_UPDATE},
    {"NULL_COLLATION", &clsDbIndex::NULL_COLLATION},
    {"ORDINAL_POSITION", &clsDbIndex::ORDINAL_POSITION},
    {"COLUMN_NAME", &clsDbIndex::COLUMN_NAME},
    {"COLUMN_GUID", &clsDbIndex::COLUMN_GUID},
    {"COLUMN_PROPID", &clsDbIndex::COLUMN_PROPID},
    {"COLLATION", &clsDbIndex::COLLATION},
    {"CARDINALITY", &clsDbIndex::CARDINALITY},
    {"PAGES", &clsDbIndex::Pages},
    {"FILTER_CONDITION", &clsDbIndex::FILTER_CONDITION},
    {"INTEGRATED", &clsDbIndex::INTEGRATED},
};

clsDbIndex indexFromRow(const ado::Recordset& rs) {
    clsDbIndex index;
    for (const IndexColumn& c : kIndexColumns) {
        const QString name = QString::fromLatin1(c.column);
        // GetPrimaryKey passes rows of a different schema rowset, which need not have all these
        // columns. A column that is absent leaves its field as an empty Variant.
        if (rs.hasField(name))
            index.*(c.field) = rs.Fields(name).Value();
    }
    return index;
}

} // namespace

namespace DbWorksText {

// Builds text and checks nothing, so names and types must be tested by the caller. A design
// "price" of type DECIMAL with scale 2 that allows nulls gives "price DECIMAL (18,2) NULL".
QString CreateTable(const QString& tableName, const std::vector<clsFieldDesign>& designs,
                    const QString& keyField, bool identity) {
    QString defs;
    for (size_t i = 0; i < designs.size(); ++i) {
        const clsFieldDesign& d = designs[i];
        const QString typeName = d.fieldTypeName();
        defs += d.FieldName + QLatin1Char(' ') + typeName;
        if (DdlText::IsTextType(typeName.toUpper()))
            defs += QStringLiteral(" (") + QString::number(d.MaxLength) + QLatin1Char(')');
        if (typeName.toUpper() == QLatin1String("DECIMAL"))
            defs += QStringLiteral(" (18,") + QString::number(d.DecmScale) + QLatin1Char(')');
        defs += d.NotNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        // The order matters: IDENTITY belongs to the column definition and has to come before the
        // comma that opens the constraint. A key column "id" with idxName "pk" and idxFlds "id"
        // ends in "NOT NULL IDENTITY(1,1), CONSTRAINT pk PRIMARY KEY (id)".
        if (identity && d.FieldName == keyField)
            defs += QStringLiteral(" IDENTITY(1,1)");
        if (d.FieldName == keyField)
            defs += QStringLiteral(", CONSTRAINT ") + d.idxName + QStringLiteral(" PRIMARY KEY (") +
                    d.idxFlds + QLatin1Char(')');
        if (i + 1 < designs.size())
            defs += QStringLiteral(", ");
    }
    return QStringLiteral("CREATE TABLE ") + tableName + QStringLiteral(" (") + defs +
           QLatin1Char(')');
}

// Builds text from parts already checked. Table "t", column "price", type "DECIMAL", scale 2 and
// literal "0" give "ALTER TABLE t ADD price DECIMAL (18,2) null DEFAULT 0".
QString AddField(const QString& tableName, const QString& columnName, const QString& typeName,
                 const Variant& size, const Variant& scale, const QString& defaultLiteral) {
    QString text = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD ") +
                   columnName + QLatin1Char(' ') + typeName;
    if (DdlText::IsTextType(typeName.toUpper()))
        text += QStringLiteral(" (") + QString::number(static_cast<qlonglong>(NzDouble(size))) +
                QLatin1Char(')');
    if (typeName.toUpper() == QLatin1String("DECIMAL"))
        text +=
            QStringLiteral(" (18,") + QString::number(NzDouble(scale), 'g', 15) + QLatin1Char(')');
    // The new column allows nulls, so it can be added to a table that already has rows.
    text += QStringLiteral(" null");
    // The literal goes in as it stands, so any quoting must already be part of it; an empty one
    // means no DEFAULT clause.
    if (!defaultLiteral.isEmpty())
        text += QStringLiteral(" DEFAULT ") + defaultLiteral;
    return text;
}

} // namespace DbWorksText

void clsDbWorks::Connect(const clsConnectPlug& plug) {
    objConnect.Connect(plug);
}

std::vector<clsAdoField> clsDbWorks::EnumerateFields(const QString& text) {
    std::vector<clsAdoField> fields;
    // A text passed in replaces objConnect.sql and stays there for later calls; an empty text
    // describes the statement already held.
    if (!text.isEmpty())
        objConnect.sql = text;
    const QString& source = objConnect.sql;
    // Either a bare table name or a single reading SELECT may pass, since the open below takes
    // both.
    if (!SqlGuards::IsIdentifier(source) && !SqlGuards::IsSingleReadOnlySelect(source)) {
        refuseSql(source);
        return fields;
    }
    try {
        ado::Recordset rs;
        WaitForTypedStatement(
            [this] { objConnect.Conn.Cancel(); },
            [&] { rs.OpenReadOnly(source, objConnect.Conn, {}, ado::adOpenStatic); });
        // Describes the columns without reading a row, so an empty result still lists its fields.
        // ActualSize, Attributes and DataFormat are left unset.
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const ado::Field f = rs.Fields(i);
            clsAdoField field;
            field.Name = f.Name();
            field.DataType = f.Type();
            field.DefinedSize = static_cast<int32_t>(f.DefinedSize());
            field.NumericScale = f.NumericScale();
            field.Precision = f.Precision();
            fields.push_back(field);
        }
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
    }
    return fields;
}

// Reads the whole index rowset and keeps the rows whose table name matches exactly, case included.
// An index over two columns gives two entries. An error shows no box, and the list holds what was
// gathered before it.
std::vector<clsDbIndex> clsDbWorks::EnumerateIndices(const Variant& tableName) {
    std::vector<clsDbIndex> indices;
    try {
        ado::Recordset rs = objConnect.Conn.OpenSchema(ado::adSchemaIndexes);
        for (; !rs.Eof(); rs.MoveNext())
            if (rs["TABLE_NAME"].Value().toString() == tableName.toString())
                indices.push_back(indexFromRow(rs));
        rs.Close();
    } catch (const AppError&) {
        noteSwallowed(lcData);
    }
    return indices;
}

bool clsDbWorks::TableExist(const Variant& tableName) {
    try {
        ado::Recordset rs = objConnect.Conn.OpenSchema(ado::adSchemaTables);
        for (; !rs.Eof(); rs.MoveNext())
            if (rs["TABLE_NAME"].Value().toString() == tableName.toString())
                return true;
        rs.Close();
    } catch (const AppError&) {
        noteSwallowed(lcData);
    }
    // Reached when no name matches and also when the schema could not be read, so false does not
    // prove that the table is missing.
    return false;
}

Variant clsDbWorks::CreateTable(const QString& tableName,
                                const std::vector<clsFieldDesign>& designs, const QString& keyField,
                                int16_t identity) {
    if (!acceptNewName(QStringLiteral("table"), tableName))
        return Variant(false);
    // The designs are all checked before the statement is built, so a bad third column leaves no
    // table behind.
    for (const clsFieldDesign& d : designs) {
        if (!acceptNewName(QStringLiteral("column"), d.FieldName))
            return Variant(false);
        if (d.fieldTypeName().isEmpty()) {
            refuseType(QString::number(d.FieldType));
            return Variant(false);
        }
        // The key's name and column list are checked on the key column alone, because the builder
        // writes them just for that design. A list is accepted for idxFlds, so a key may span
        // several columns.
        if (d.FieldName == keyField &&
            (!SqlGuards::IsIdentifier(d.idxName) || !SqlGuards::IsIdentifierList(d.idxFlds))) {
            refuseName(QStringLiteral("key"), d.idxName + QLatin1Char(' ') + d.idxFlds);
            return Variant(false);
        }
    }
    try {
        objConnect.Conn.Execute(
            DbWorksText::CreateTable(tableName, designs, keyField, identity != 0));
        return Variant(true);
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
        return Variant(false);
    }
}

bool clsDbWorks::CreateField(const Variant& tableName, const Variant& columnName,
                             const Variant& typeName, const Variant& size, const Variant& scale,
                             const Variant& defaultValue) {
    const QString table = tableName.toString();
    const QString column = columnName.toString();
    const QString type = typeName.toString();
    // The table exists already, so its name needs only the form of an identifier; the column is
    // new and must also pass the keyword test.
    if (!SqlGuards::IsIdentifier(table)) {
        refuseName(QStringLiteral("table"), table);
        return false;
    }
    if (!acceptNewName(QStringLiteral("column"), column))
        return false;
    if (!SqlGuards::IsMetadataTypeName(type)) {
        refuseType(type);
        return false;
    }
    // Stays empty when no default is given, which makes AddField leave out the DEFAULT clause.
    // Otherwise DefaultLiteral must turn the value into a literal of the column's type, and a
    // value it rejects ends the call before the table is altered.
    QString literal;
    if (HasValue(defaultValue) && !defaultValue.toString().isEmpty() &&
        !SqlGuards::DefaultLiteral(type, defaultValue, &literal,
                                   static_cast<int>(NzDouble(scale)))) {
        MsgBox(QStringLiteral("The default value \"") + defaultValue.toString() +
                   QStringLiteral("\" is not a valid ") + type + QStringLiteral(" value"),
               vbExclamation);
        return false;
    }
    try {
        objConnect.Conn.Execute(DbWorksText::AddField(table, column, type, size, scale, literal));
        return true;
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
        return false;
    }
}

// Tests run from cheap to costly: the form of the statement, then the columns it names, then a
// real run on the database. The first two show their own box, and the last relies on the box of
// OpenReadOnlyRecordset.
bool clsDbWorks::ValidateSqlExpression() {
    if (!SqlGuards::IsSingleReadOnlySelect(objConnect.sql)) {
        refuseSql(objConnect.sql);
        return false;
    }
    if (const QString secret = SqlGuards::SecretColumnRefusal(objConnect.sql); !secret.isEmpty()) {
        MsgBox(secret, vbExclamation);
        return false;
    }
    // The database has the last word: it runs the statement where nothing
    // can be changed.
    ado::Recordset rs = objConnect.OpenReadOnlyRecordset(ado::adOpenStatic);
    // OpenReadOnlyRecordset catches its errors, so a closed recordset is the sign that the
    // database refused the statement.
    return rs.State() != ado::adStateClosed;
}

// Takes the first matching row and stops, so a key over several columns is described by one of
// them. Without a key, or after an error, the fields of the result are empty.
clsDbIndex clsDbWorks::GetPrimaryKey(const QString& tableName) {
    clsDbIndex key;
    try {
        ado::Recordset rs = objConnect.Conn.OpenSchema(ado::adSchemaPrimaryKeys);
        for (; !rs.Eof(); rs.MoveNext())
            if (rs["TABLE_NAME"].Value().toString() == tableName) {
                key = indexFromRow(rs);
                break;
            }
    } catch (const AppError&) {
        noteSwallowed(lcData);
    }
    return key;
}

// Gives the highest value in the column plus one, or 0 when names are missing or refused or the
// query fails, so callers must treat 0 as no id. Nothing is reserved: two calls with no insert
// between them return the same number.
int32_t GetNextTableId(const Variant& tableName, const Variant& columnName,
                       const Variant& whereCondition) {
    const QString table = tableName.toString();
    const QString column = columnName.toString();
    if (table.isEmpty() || column.isEmpty())
        return 0;
    if (!SqlGuards::IsIdentifier(table) || !SqlGuards::IsIdentifier(column)) {
        refuseName(QStringLiteral("table or column"), table + QLatin1Char('.') + column);
        return 0;
    }
    try {
        clsConnect cn;
        if (gActivePlug)
            cn.Connect(*gActivePlug);
        cn.sql =
            QStringLiteral("SELECT Max(") + column + QStringLiteral(") AS MAXID FROM ") + table;
        // The condition is added as written, so it must come without the word WHERE.
        if (HasValue(whereCondition) && !whereCondition.toString().isEmpty())
            cn.sql += QStringLiteral(" WHERE ") + whereCondition.toString();
        ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly);
        // OpenRecordset reports an error and still returns, so the recordset has to be tested
        // before its row is read.
        RequireOpen(rs);
        rs.MoveFirst();
        const Variant maxId = rs["maxId"].Value();
        // Max over no rows still yields one row, holding Null, so an empty table starts at 1. A
        // highest value of 41 gives 42. The sum is done in 64 bits and then narrowed to 32.
        const int32_t next = maxId.isNull() ? 1 : static_cast<int32_t>(maxId.toLongLong() + 1);
        rs.Close();
        cn.CloseConnection();
        return next;
    } catch (const AppError& e) {
        ShowDescriptionBox(e);
        return 0;
    }
}
