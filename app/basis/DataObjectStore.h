#pragma once

#include "app/data/ReadAhead.h"
#include "app/data/clsConnect.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowReader.h"
#include "platform/ado/SqlCondition.h"
#include "platform/core/AppError.h"
#include "platform/core/Variant.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum class RightsCommand;

// One row of a described table as read or to be written: its cells by
// column name, in the order they were set.
struct DataRow {
    QStringList columns;
    std::vector<Variant> values;

    void set(const QString& column, const Variant& value) {
        columns << column;
        values.push_back(value);
    }
    // By name in any letter case, as a recordset finds it; 3265 when none.
    Variant value(const QString& column) const;
};

// A column refused the value written into it; nothing of the row was stored.
class RefusedValue : public AppError {
public:
    RefusedValue(const AppError& error, QString column)
        : AppError(error), column(std::move(column)) {}
    QString column;
};

// The rows of the described tables (basis lists) as the data objects, their
// dialogs and the list window read and write them, each operation on the
// connection the store makes. Table and column names are the caller's,
// already checked as plain names; values are always bound. Every write
// asks the user's rights first (the lists are shared) and raises
// RightsRefused when refused. Database errors reach the caller as AppError.
class DataObjectStore {
public:
    // The rows of a list, read forward as the caller asks for them: it can
    // read a few now and the rest later, and holds its cursor and
    // connection until it goes. Once bound, the rows are read on a thread
    // of their own, ahead of the window that shows them.
    class Rows {
    public:
        Rows();
        ~Rows();
        // Before the columns are bound (Bind hands the cursor to the read's
        // thread): whether there is no row, and whether a column is there.
        bool AtEnd();
        bool HasColumn(const QString& column) const;
        // A column to read, for its text, its value, or both.
        struct Column {
            QString name;
            bool text = true;
            bool value = false;
        };
        // Reads these columns from now on, in this order.
        void Bind(const std::vector<Column>& columns);
        // Moves to the next row, whose bound cells Text, Whole and Value
        // then give: Later while it is still being read, End after the last.
        // A read's error is raised here.
        ReadAhead::Next NextRow();
        // A cell bound for its text, in UTF-8 as its value's text; valid
        // until the next row. A big list is filled from these, making no
        // value per cell.
        QByteArrayView Text(size_t bound);
        // A cell bound for its value: a whole number as it is, none for
        // any other value, which Value gives.
        std::optional<int64_t> Whole(size_t bound) const;
        Variant Value(size_t bound) const;

    private:
        friend class DataObjectStore;
        clsConnect m_cn;
        // Until the columns are bound; the read's thread's from then on.
        std::unique_ptr<ado::RowReader> m_rows;
        std::unique_ptr<ReadAhead> m_ahead;
        // Looked at before the columns were bound: whether there was a row.
        std::optional<bool> m_first;
        // Per bound column, the digits of its last whole number asked for as a text.
        std::vector<QByteArray> m_digits;
    };

    // Connects; a failure reaches the caller.
    DataObjectStore();

    // The row whose column holds the value; none when no row has it.
    std::optional<DataRow> FindRow(const QString& table, const QString& column,
                                   const Variant& value);
    // Writes the cells into the row whose column holds the value; false when
    // no row has it. A column that refuses its value raises RefusedValue.
    bool UpdateRow(const QString& table, const QString& column, const Variant& value,
                   const DataRow& cells);
    // Appends a row with the cells; the stored row's value of readBack (an
    // identity the database gave), Empty when readBack is empty. With
    // countedKey, that column gets the table's next counted key, in the same
    // transaction (a deleted row's key is never given again), and the key is
    // returned. A column that refuses its value raises RefusedValue.
    Variant AppendRow(const QString& table, const DataRow& cells,
                      const QString& readBack = QString(), const QString& countedKey = QString());
    // Runs one statement (the caller's) with its bound values, when the
    // current user may run that command.
    void RunStatement(const ado::SqlCondition& statement, RightsCommand command);

    // Every row of the table where the condition holds, in the order of the
    // named columns (empty: as stored).
    static std::unique_ptr<Rows> OpenRows(const QString& table, const ado::SqlCondition& condition,
                                          const QString& order);
    // The keys and texts of a value list read by its own statement, which
    // must be a single SELECT (error 5 otherwise, before anything runs).
    std::vector<std::pair<QString, QString>>
    ValueListItems(const QString& sql, const QString& valueField, const QString& textField);
    // The field rows of any list whose value list keys on this column; only
    // read, nothing is kept.
    void ReadFieldsKeyedOn(const QString& column);

private:
    clsConnect m_cn;
};
