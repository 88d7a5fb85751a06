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
    // The read (its thread and cursor), or the cursor not handed to one,
    // goes before its connection.
    m_ahead.reset();
    m_rows.reset();
}

bool DataObjectStore::Rows::AtEnd() {
    if (!m_first)
        m_first = m_rows->Next();
    return !*m_first;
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

void DataObjectStore::Rows::Bind(const std::vector<Column>& columns) {
    struct Read {
        int field;
        bool text;
        bool value;
    };
    std::vector<Read> reads;
    reads.reserve(columns.size());
    for (const Column& c : columns)
        reads.push_back({m_rows->FieldIndex(c.name), c.text, c.value});
    // Known to have no row: there is nothing to read ahead.
    if (m_first == false)
        return;
    auto read = std::make_unique<KeptRead>();
    read->db.CNJET = m_cn.Conn;
    read->rows = std::move(m_rows);
    read->standsOnRow = m_first.value_or(false);
    const int n = static_cast<int>(reads.size());
    m_ahead = std::make_unique<ReadAhead>(
        std::move(read), RowBlock::Shape{0, 0, n, n},
        [reads = std::move(reads)](ado::RowReader& rows, RowBlock& block) {
            // No value made where a text or a whole number stands for the
            // cell, and no text where a whole number does: its digits are
            // made if they are asked for.
            for (size_t i = 0; i < reads.size(); ++i) {
                const Read& r = reads[i];
                const std::optional<int64_t> whole =
                    r.value ? rows.Whole(r.field) : std::optional<int64_t>();
                block.AddWhole(whole);
                if (r.value && !whole)
                    block.AddRare(static_cast<int>(i), rows.Value(r.field));
                block.AddText(r.text && !whole ? rows.Utf8(r.field) : QByteArrayView());
            }
        });
}

ReadAhead::Next DataObjectStore::Rows::NextRow() {
    return m_ahead ? m_ahead->TryNextRow() : ReadAhead::Next::End;
}

QByteArrayView DataObjectStore::Rows::Text(size_t bound) {
    if (const std::optional<int64_t> whole = Whole(bound)) {
        if (m_digits.size() <= bound)
            m_digits.resize(bound + 1);
        m_digits[bound].setNum(*whole);
        return m_digits[bound];
    }
    return m_ahead->Block().Text(m_ahead->Row(), static_cast<int>(bound));
}

std::optional<int64_t> DataObjectStore::Rows::Whole(size_t bound) const {
    return m_ahead->Block().Whole(m_ahead->Row(), static_cast<int>(bound));
}

Variant DataObjectStore::Rows::Value(size_t bound) const {
    if (const std::optional<int64_t> whole = Whole(bound))
        return Variant(*whole);
    const Variant* rare = m_ahead->Block().Rare(m_ahead->Row(), static_cast<int>(bound));
    return rare ? *rare : Variant::null();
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
