#include "DataObjectStore.h"

#include "BasisLog.h"
#include "BasisMetadata.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/KeyCounter.h"
#include "app/data/SqlGuards.h"
#include "app/foundation/ValueConversions.h"
#include "app/users/UserRights.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Transaction.h"
#include "platform/core/SwallowedError.h"

namespace {

QString selectWhere(const QString& table, const QString& column) {
    return QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column +
           QStringLiteral("=?");
}

// The cells into the recordset's current (new or found) row; a column that
// refuses its value leaves the row unwritten.
void writeCells(ado::Recordset& rs, const DataRow& cells) {
    for (qsizetype i = 0; i < cells.columns.size(); ++i) {
        try {
            rs[cells.columns[i]] = cells.values[static_cast<size_t>(i)];
        } catch (const AppError& e) {
            rs.CancelUpdate();
            throw RefusedValue(e, cells.columns[i]);
        }
    }
}

} // namespace

Variant DataRow::value(const QString& column) const {
    const QString folded = column.toCaseFolded();
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].toCaseFolded() == folded)
            return values[static_cast<size_t>(i)];
    ado::raise(ado::errItemNotFound);
}

DataObjectStore::DataObjectStore() {
    ConnectActive(m_cn);
}

std::optional<DataRow> DataObjectStore::FindRow(const QString& table, const QString& column,
                                                const Variant& value) {
    m_cn.sql = selectWhere(table, column);
    ado::Recordset rs = m_cn.OpenRecordset(ado::adOpenStatic, {value});
    RequireOpen(rs);
    if (rs.Eof())
        return std::nullopt;
    DataRow row;
    const QStringList names = rs.fieldNames();
    for (int i = 0; i < names.size(); ++i)
        row.set(names[i], rs[i].Value());
    return row;
}

bool DataObjectStore::UpdateRow(const QString& table, const QString& column, const Variant& value,
                                const DataRow& cells) {
    UserRights::Require(RightsCommand::ChangeBasisRecord);
    m_cn.sql = selectWhere(table, column);
    ado::Recordset rs = m_cn.OpenRecordset(ado::adOpenStatic, {value});
    RequireOpen(rs);
    if (rs.Eof())
        return false;
    writeCells(rs, cells);
    rs.Update();
    rs.Close();
    return true;
}

Variant DataObjectStore::AppendRow(const QString& table, const DataRow& cells,
                                   const QString& readBack, const QString& countedKey) {
    UserRights::Require(RightsCommand::AddBasisRecord);
    ado::Recordset rs = m_cn.OpenTableDirect(table, ado::adOpenKeyset);
    RequireOpen(rs);
    ado::Transaction transaction(m_cn.Conn);
    DataRow row = cells;
    Variant counted;
    if (!countedKey.isEmpty()) {
        // The counted key takes the place of whatever the key's cell held.
        counted = Variant(KeyCounter::Take(m_cn.Conn, table, countedKey));
        const qsizetype at = row.columns.indexOf(countedKey, Qt::CaseInsensitive);
        if (at < 0)
            row.set(countedKey, counted);
        else
            row.values[static_cast<size_t>(at)] = counted;
    }
    rs.AddNew();
    writeCells(rs, row);
    rs.Update();
    const Variant stored = !countedKey.isEmpty() ? counted
                           : readBack.isEmpty()  ? Variant()
                                                 : rs[readBack].Value();
    transaction.Commit();
    rs.Close();
    return stored;
}

void DataObjectStore::RunStatement(const ado::SqlCondition& statement, RightsCommand command) {
    UserRights::Require(command);
    m_cn.Execute(statement.text, statement.params);
}

std::unique_ptr<DataObjectStore::Rows> DataObjectStore::OpenRows(const QString& table,
                                                                 const ado::SqlCondition& condition,
                                                                 const QString& order) {
    auto rows = std::make_unique<Rows>();
    clsConnect& cn = rows->m_cn;
    ConnectActive(cn);
    cn.sql = QStringLiteral("SELECT * FROM ") + table;
    if (!condition.empty())
        cn.sql += QStringLiteral(" where ") + condition.text;
    if (!order.isEmpty())
        cn.sql += QStringLiteral(" order by ") + order;
    // Forward only: the rows are read as the caller needs them.
    try {
        // The connection is the list's alone. A list is read in its key's
        // order, mostly the order its rows were stored in: each page is read
        // once, and a big cache would be fresh memory filled for nothing.
        cn.Conn.ReadPagesInOrder();
        rows->m_rows = std::make_unique<ado::RowReader>(cn.Conn, cn.sql, condition.params);
    } catch (const AppError& e) {
        // Told once, as a recordset that failed to open is.
        ShowDescriptionBox(e);
        AppError closed(ado::errObjectClosed,
                        QStringLiteral("Operation is not allowed when the object is closed."));
        closed.MarkFollowsFailure();
        throw closed;
    }
    return rows;
}

DataObjectStore::Rows::Rows() = default;

DataObjectStore::Rows::~Rows() {
    // The cursor goes before its connection.
    m_rows.reset();
}

bool DataObjectStore::Rows::fetch() {
    if (!m_fetched) {
        m_hasRow = m_rows->Next();
        m_fetched = true;
    }
    return m_hasRow;
}

bool DataObjectStore::Rows::AtEnd() {
    return !fetch();
}

bool DataObjectStore::Rows::HasColumn(const QString& column) const {
    try {
        m_rows->FieldIndex(column);
        return true;
    } catch (const AppError&) {
        // No such column: the answer asked for.
        noteSwallowed(lcBasis);
        return false;
    }
}

void DataObjectStore::Rows::Bind(const QStringList& columns) {
    m_bound.clear();
    m_bound.reserve(static_cast<size_t>(columns.size()));
    for (const QString& c : columns)
        m_bound.push_back(m_rows->FieldIndex(c));
}

bool DataObjectStore::Rows::NextRow() {
    if (!fetch())
        return false;
    m_fetched = false;
    return true;
}

bool DataObjectStore::Rows::Next(std::vector<Variant>& cells) {
    if (!NextRow())
        return false;
    cells.resize(m_bound.size());
    for (size_t i = 0; i < m_bound.size(); ++i)
        cells[i] = Value(i);
    return true;
}

std::vector<std::pair<QString, QString>> DataObjectStore::ValueListItems(const QString& sql,
                                                                         const QString& valueField,
                                                                         const QString& textField) {
    // The statement comes from a list design: it may only read.
    if (!SqlGuards::IsSingleReadOnlySelect(sql))
        throw AppError(5, QStringLiteral("A value list can only be read by a single SELECT "
                                         "statement; the list was not loaded.") +
                              SqlGuards::RefusedCallNote(sql));
    m_cn.sql = sql;
    ado::Recordset rs = m_cn.OpenReadOnlyRecordset(ado::adOpenStatic);
    RequireOpen(rs);
    const ado::Field value = rs[valueField];
    const ado::Field text = rs[textField];
    std::vector<std::pair<QString, QString>> items;
    for (; !rs.Eof(); rs.MoveNext())
        items.emplace_back(NzString(value.Value()), NzString(text.Value()));
    return items;
}

void DataObjectStore::ReadFieldsKeyedOn(const QString& column) {
    m_cn.sql = BasisMetadata::Sql::FieldsKeyedOn();
    ado::Recordset rs = m_cn.OpenRecordset(ado::adOpenForwardOnly, {Variant(column)});
    RequireOpen(rs);
    while (!rs.Eof())
        rs.MoveNext();
}
