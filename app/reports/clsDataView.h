#pragma once

#include "SqlTemplate.h"
#include "clsDataViewItem.h"
#include "clsSqlParam.h"

#include "platform/ado/SqlCondition.h"
#include "platform/core/Variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ReportListView;
class clsField;

// One report: its definition read by name from t_views and t_view_defs, the
// statement made from its template and the parameters of the next load, and
// the loads of its rows into a report list or into row records.
class clsDataView {
public:
    std::vector<std::shared_ptr<clsDataViewItem>> ViewItems;
    SqlParamCollection colParams;
    QString ViewName;
    // The template as stored.
    QString sql_matrix;
    // The statement of the last load: text with '?' markers and their values.
    ado::SqlCondition view_sql;
    QString key_field;
    QString ViewDescr30;

    // Sets the name and reads the definition. A report that is not stored
    // warns and has no columns; other errors are shown and keep the columns
    // read before them.
    void Init(const QString& viewName);
    // The first column of that result name (exact), or nothing.
    std::shared_ptr<clsField> InputFieldObject(const QString& columnName) const;
    void SetColumnOrderMask(const QString& vfld, const Variant& order, int32_t ColumnWidth);
    // Position (from 1) of the column that comes first: the smallest order
    // mask where any column has one, else the smallest ColumnNo; the earlier
    // column among equals. 0 without columns.
    int GetFirstInOrderColumnIndex() const;
    // Columns shown in the list.
    int ColumnCount() const;
    // The first shown column numbered so, or nothing.
    std::shared_ptr<clsField> ColumnField(int32_t number) const;
    // The value of the first column of that role in a list row (from 1):
    // Null for an empty text, Empty when no column has the role.
    Variant ValueByRole(const ReportListView& lv, int row, const QString& Role) const;
    // Sets the list up for the report and numbers and heads its columns.
    void ConfigureListView(ReportListView& lv);
    // Runs the report into the list; the number of rows loaded (0 after an
    // error, which is shown; rows added before it stay). progress, when
    // given, hears the number of rows added so far after every row.
    int LoadToListView(ReportListView& lv, const QString& OrderBy, const QString& where,
                       const QString& Icon, const std::function<void(int)>& progress = {});
    // Runs the report into ViewItems; 0.
    int LoadToViewItems(const QString& OrderBy, const QString& where, const QString& Icon);
    void ClearSqlParameters();
    void AddSqlParameter(const std::shared_ptr<clsSqlParam>& objParam);
    // Builds view_sql from sql_matrix and colParams; 0.
    int ParseSqlParameters();

    // The columns in their current order.
    const std::vector<std::shared_ptr<clsField>>& Columns() const { return m_columns; }

private:
    void LoadDefinition();
    // The statement of a load; false (with a box) when it cannot be made.
    bool statementFor(const QString& OrderBy, const QString& where, ado::SqlCondition* out);
    // A load: the checks, the statement, onStart once it may run, the rows,
    // and the messages of its errors. False when it did not run through.
    template <typename OnStart, typename OnCount, typename OnRow>
    bool runReport(const QString& OrderBy, const QString& where, OnStart&& onStart,
                   OnCount&& onCount, OnRow&& onRow);

    std::vector<std::shared_ptr<clsField>> m_columns;
};
