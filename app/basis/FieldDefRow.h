#pragma once

#include "platform/ado/Connection.h"

class clsConnect;

// Stores one t_field_defs row of a list designer. The values, bound in this
// order: TABLE, FIELD, LENGTH, ORDNO, ControlType, fieldType, Required,
// Enabled, LabelTxt20, LabelTxt20Rtl, ShowInList, ColumnNo, ColumnCaption,
// ColumnWidth, sql_select, sql_order, ValueField, DescrField. Errors reach
// the caller.
void InsertFieldDefRow(clsConnect& cn, const ado::Params& values);
