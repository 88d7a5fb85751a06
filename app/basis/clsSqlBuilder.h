#pragma once

#include "clsSqlItem.h"

#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Collects column entries and makes INSERT, SELECT and WHERE statements of
// them. The statements come with a '?' wherever a value would stand and the
// values to bind, so no value ever becomes SQL text; table, column and order
// names must be plain names, and a statement with one that is not comes back
// empty after a message.
class clsSqlBuilder {
public:
    clsSqlBuilder();

    // The entries in the order they were added.
    std::vector<std::shared_ptr<clsSqlItem>>& DataFields() { return m_items; }
    // The system's date order followed by " hh:nn".
    QString insDateFormat;
    QString selDateFormat;

    // "mm/dd/yyyy" when the locale's short date format reads 01/12/2005 as
    // 12 January 2005, "dd/mm/yyyy" when it reads 1 December 2005, and the
    // empty text for a locale that reads it as neither.
    static QString GetCurrentSystemDataFormat();
    void ClearInsertFields();
    void AddInsertField(const QString& FieldName, const Variant& value, int32_t ValueType);
    void AddSelectField(const QString& FieldName, const Variant& value, int32_t ValueType,
                        const QString& Criteria);
    // INSERT INTO t (a,b) VALUES (?,?) with the entries' values.
    ado::SqlCondition GenerateInsertExpression(const QString& tableName);
    // SELECT a,b FROM t [WHERE condition] [ORDER BY order]; the condition's
    // values follow it.
    ado::SqlCondition GenerateSelectExpression(const QString& tableName,
                                               const ado::SqlCondition& condition,
                                               const QString& order);
    // The entries' conditions joined with " and ".
    ado::SqlCondition GenerateWhereExpression();
    // The next whole key of a table (1 for an empty one); empty text for an
    // empty or invalid name.
    QString BuildGetNextIdExpr(const Variant& tableName, const Variant& keyField);

private:
    bool columnsValid() const;
    std::vector<std::shared_ptr<clsSqlItem>> m_items;
};
