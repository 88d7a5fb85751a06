/*
 * Stores a field definition with one parameterised INSERT; its eighteen placeholders take the
 * values by position, so the column list, the placeholders and the caller's order must change
 * together.
 */
#include "FieldDefRow.h"

#include "app/data/clsConnect.h"

void InsertFieldDefRow(clsConnect& cn, const ado::Params& values) {
    cn.Execute(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [LENGTH], ORDNO, "
                              "ControlType, fieldType, Required, Enabled, LabelTxt20, "
                              "LabelTxt20Rtl, ShowInList, ColumnNo, ColumnCaption, ColumnWidth, "
                              "sql_select, sql_order, ValueField, DescrField) VALUES (?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               values);
}
