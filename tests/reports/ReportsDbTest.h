#pragma once

#include "ProgramDatabaseTest.h"

#include <QString>
#include <QStringList>

// The program's database on each engine, holding four links:
//   1 Minutes       2008-02-15  profession 3
//   2 Contract      2008-03-05  profession 3
//   3 Letter        2008-04-10  profession 2
//   4 O'Brien memo  2008-03-20  profession 1
// and the professions 1 Lawyer, 2 Teacher, 3 Doctor.
class ReportsDbTest : public ProgramDatabaseTest {
protected:
    void SetUp() override;

    void addLink(const QString& name, const QDate& opened, int profession);
    // A report with its template and key column.
    void addView(const QString& name, const QString& sql, const QString& keyField);
    // A column of a report: result name, shown, ColumnNo, caption, role, ORDNO.
    void addColumn(const QString& view, const QString& field, bool shown, int columnNo,
                   const QString& caption, const QString& role, int ordno);
};
