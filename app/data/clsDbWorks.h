#pragma once

#include "clsAdoField.h"
#include "clsConnect.h"
#include "clsDbIndex.h"
#include "clsFieldDesign.h"

#include "platform/core/Variant.h"

#include <QString>

#include <vector>

// Schema look-up and DDL for the tables users make (lookup lists, custom
// fields). Names come from users' designs: every table, column and key name
// is checked before it reaches a statement (a name it creates may not be a
// keyword of either engine), and nothing runs when one fails. Statements
// users wrote run where they cannot change anything.
class clsDbWorks {
public:
    clsConnect objConnect;

    void Connect(const clsConnectPlug& plug);
    QString sql() const { return objConnect.sql; }
    void setSql(const QString& text) { objConnect.sql = text; }

    // The columns of a table name or of a read-only SELECT (the `sql` set
    // before when text is empty), in column order.
    std::vector<clsAdoField> EnumerateFields(const QString& text);
    // The index rows of the table (exact letter case), one per index column.
    std::vector<clsDbIndex> EnumerateIndices(const Variant& tableName);
    // Exact letter case; views and system tables count.
    bool TableExist(const Variant& tableName);
    // CREATE TABLE from the designs, with the key field's constraint after
    // its definition and an identity key when asked for.
    Variant CreateTable(const QString& tableName, const std::vector<clsFieldDesign>& designs,
                        const QString& keyField, int16_t identity);
    // ALTER TABLE ... ADD; the default is written as a literal of the type.
    bool CreateField(const Variant& tableName, const Variant& columnName, const Variant& typeName,
                     const Variant& size, const Variant& scale, const Variant& defaultValue);
    // True when `sql` is a single read-only SELECT that opens without
    // changing anything.
    bool ValidateSqlExpression();
    clsDbIndex GetPrimaryKey(const QString& tableName);
};

// The largest value of the column plus one (1 for an empty table); 0 when
// the table or column is empty, or after an error box.
int32_t GetNextTableId(const Variant& tableName, const Variant& columnName,
                       const Variant& whereCondition = Variant());

// The statement texts, for the checks that run before anything is executed.
namespace DbWorksText {
QString CreateTable(const QString& tableName, const std::vector<clsFieldDesign>& designs,
                    const QString& keyField, bool identity);
QString AddField(const QString& tableName, const QString& columnName, const QString& typeName,
                 const Variant& size, const Variant& scale, const QString& defaultLiteral);
} // namespace DbWorksText
