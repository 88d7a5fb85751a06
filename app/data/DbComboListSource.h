#pragma once

#include "clsConnect.h"

#include "app/widgets/ComboListSource.h"

#include "platform/ado/Recordset.h"

class ComboCtl;

// The rows of a combo's list query, read over a clsConnect on the active
// descriptor where the query cannot change anything. A query that fails to
// open has shown its box; every read then raises the closed recordset's
// error.
class DbComboListSource : public ComboListSource {
public:
    void open(const QString& sql) override;
    bool atEnd() override;
    void moveNext() override;
    Variant value(const QString& column) override;

private:
    clsConnect m_connect;
    ado::Recordset m_rows;
};

// Makes the combo control read its lists through the database.
void InstallDbComboListSource();

// Fills the combo with key and text pairs of a query on the main database;
// Null gives the empty text. Errors are shown, before the combo is touched.
void FillComboFromSql(ComboCtl& combo, const QString& sql, const QString& keyColumn,
                      const QString& textColumn);
