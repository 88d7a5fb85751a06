#pragma once

#include "ProgramDatabaseTest.h"

#include <QString>
#include <QStringList>

// A fresh, upgraded main database on each engine with the seeded metadata,
// and two small lists of its own: t_typed, keyed by a typed text code, and
// t_ident, keyed by an identity. t_profession (seeded, Autonext) holds
// 1 Baker, 2 Clerk.
class BasisDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;

    // A t_field_defs row: table, field, ORDNO, ControlType, fieldType,
    // Required, ShowInList, ColumnNo (0 for Null), LENGTH (0 for Null).
    void addFieldRow(const QString& table, const QString& field, int ordNo, int ctlType,
                     int fieldType, const Variant& required, const Variant& showInList,
                     int columnNo, int length = 0);
    void addTableRow(const QString& table, const QString& key, const QString& name,
                     int incrementation);
};
