/*
 * Keeps a query's rows in memory, or one at a time from a forward-only cursor, and walks, searches
 * and edits them. Copies of a Recordset share one RecordsetData, so they share its position and
 * pending edit too. Position -1 is before the first row and the row count is past the last; after
 * Delete a flag marks the gap left behind. Whatever needs more than the next row calls materialize
 * first, which swaps the stream for the full result. Edits wait in a buffer until Update, or a
 * move, writes them to the single table behind the rows.
 */
#include "Recordset.h"

#include "AdoError.h"
#include "AdoLog.h"
#include "DateText.h"
#include "ReadOnlyScope.h"
#include "RecordsetData.h"
#include "SqlTokenizer.h"

namespace ado {

// ---- RecordsetData ---------------------------------------------------------

void RecordsetData::load(ResultSet&& result) {
    stream.reset();
    columns = std::move(result.columns);
    rows = std::move(result.rows);
    byName.clear();
    // The first of two equal names wins, as a lookup by name finds it.
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        byName.insert(columns[size_t(i)].name.toCaseFolded(), i);
    // Position 0 is the first row, or, with no rows, equals the row count, which Eof takes for the
    // end.
    pos = rows.empty() ? long(rows.size()) : 0;
    onDeleted = false;
    editMode = adEditNone;
    edit.clear();
    changed.clear();
    table.reset();
    open = true;
}

// Reads the first row ahead, so that an empty result is at Eof straight after opening. From then
// on `rows` holds at most this one row, which MoveNext overwrites.
void RecordsetData::loadStream(std::unique_ptr<RowCursor> cursor) {
    ResultSet first;
    first.columns = cursor->columns();
    first.rows.emplace_back();
    if (!cursor->next(&first.rows.front()))
        first.rows.clear();
    load(std::move(first));
    // Handed over only after load, which resets the stream and would destroy a cursor set earlier.
    stream = std::move(cursor);
    streamIndex = 0;
}

// Runs the statement again, keeps all its rows and finds the place by number: on the third
// streamed row, streamIndex 2 becomes pos 2. A stream that had ended, or a second result too short
// for that number, leaves the position at Eof.
void RecordsetData::materialize() {
    if (!stream)
        return;
    const long at = atRow() ? streamIndex : -1;
    stream.reset();
    std::optional<ReadOnlyScope> scope;
    if (onlyReads)
        scope.emplace(connection);
    ResultSet all = connection.engine().query(sql, params);
    rows = std::move(all.rows);
    pos = at >= 0 && at < long(rows.size()) ? at : long(rows.size());
}

void RecordsetData::close() {
    stream.reset();
    open = false;
    columns.clear();
    rows.clear();
    byName.clear();
    pos = 0;
    onDeleted = false;
    editMode = adEditNone;
    edit.clear();
    changed.clear();
    table.reset();
}

// Raises the error kept from the last failed Open, if there is one, so that a later use names the
// cause and not just a closed object. With followsFailure set the error is also marked as a
// consequence of an earlier one.
void RecordsetData::requireOpen() const {
    if (open)
        return;
    const long number = openFailure ? openFailure->first : errObjectClosed;
    if (followsFailure)
        throw AppError(number, openFailure ? openFailure->second : standardDescription(number),
                       QStringLiteral("ado"))
            .MarkFollowsFailure();
    if (openFailure)
        raise(number, openFailure->second);
    raise(errObjectClosed);
}

// A row being added needs no current row, since its values live in the edit buffer.
void RecordsetData::requireRow() const {
    requireOpen();
    if (editMode == adEditAdd)
        return;
    if (!atRow())
        raise(errNoCurrentRecord);
}

// Returns -1 for an unknown name. The keys were case-folded in load, so the name is folded here as
// well.
int RecordsetData::indexOf(const QString& name) const {
    auto it = byName.constFind(name.toCaseFolded());
    return it == byName.constEnd() ? -1 : it.value();
}

// ---- Recordset -------------------------------------------------------------

Recordset::Recordset() : m_data(std::make_shared<RecordsetData>()) {}
Recordset::Recordset(std::shared_ptr<RecordsetData> data) : m_data(std::move(data)) {}
Recordset::~Recordset() = default;
Recordset::Recordset(const Recordset&) = default;
Recordset& Recordset::operator=(const Recordset&) = default;

int Recordset::CursorType() const {
    return m_data->cursorType;
}

void Recordset::setCursorType(int cursorType) {
    if (m_data->open)
        raise(errObjectOpen);
    m_data->cursorType = cursorType;
}

int Recordset::LockType() const {
    return m_data->lockType;
}

void Recordset::setLockType(int lockType) {
    if (m_data->open)
        raise(errObjectOpen);
    m_data->lockType = lockType;
}

QString Recordset::Source() const {
    return m_data->source;
}

void Recordset::Open(const QString& source, const Connection& connection, int cursorType,
                     int lockType, long options) {
    Open(source, connection, Params{}, cursorType, lockType, options);
}

namespace {

// A source that is one name (bare or bracketed) opens that table.
bool isTableName(const QString& source) {
    // [Order Details] is one name and opens the table; the bare words Order Details count as two
    // and run as SQL. The four statement words are refused only when bare, so a table called
    // [SELECT] still opens.
    const auto toks = tokenize(source, SqlDialect::TSql);
    int names = 0;
    for (const auto& t : toks) {
        if (t.isBlank())
            continue;
        if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName)
            return false;
        if (t.kind == TokenKind::Word &&
            (t.is("SELECT") || t.is("INSERT") || t.is("UPDATE") || t.is("DELETE")))
            return false;
        ++names;
    }
    return names == 1;
}

QString tableSql(const QString& name) {
    QString n = name.trimmed();
    // Brackets already there are taken off first, so Orders and [Orders] both become SELECT * FROM
    // [Orders].
    if (n.startsWith(u'[') && n.endsWith(u']'))
        n = n.mid(1, n.size() - 2);
    return QStringLiteral("SELECT * FROM [") + n + u']';
}

} // namespace

// Runs the query and fills the shared data; -1 for cursor or lock keeps the type set before.
// Connection, SQL and parameters are stored ahead of the run because materialize and the editing
// methods need them later. When the query fails the recordset stays closed, and the error is kept
// for requireOpen.
void Recordset::Open(const QString& source, const Connection& connection, const Params& params,
                     int cursorType, int lockType, long options) {
    RecordsetData& d = *m_data;
    if (d.open)
        raise(errObjectOpen);
    if (connection.State() != adStateOpen) {
        if (connection.OpenFailed()) {
            // Later uses of this recordset are then marked as following from the connection's
            // failure too.
            d.followsFailure = true;
            raiseFollowOn(errInvalidConnection);
        }
        raise(errInvalidConnection);
    }
    d.followsFailure = false;
    d.onlyReads = false;
    if (cursorType != -1)
        d.cursorType = cursorType;
    if (lockType != -1)
        d.lockType = lockType;
    // With no command type given, the text itself decides; any other option runs the source as it
    // stands.
    const bool table = options == adCmdTableDirect || options == adCmdTable ||
                       ((options == adCmdUnknown || options == -1) && isTableName(source));
    const QString sql = table ? tableSql(source) : source;
    d.connection = connection;
    d.sql = sql;
    d.params = params;
    try {
        if (d.cursorType == adOpenForwardOnly) {
            d.loadStream(connection.engine().openCursor(sql, params));
        } else {
            d.load(connection.engine().query(sql, params));
        }
    } catch (const AppError& error) {
        qCWarning(lcAdo).noquote()
            << "query failed: error" << error.Number() << error.Description() << "-" << sql;
        d.openFailure.emplace(error.Number(), error.Description());
        throw;
    }
    d.openFailure.reset();
    d.source = source;
}

void Recordset::OpenReadOnly(const QString& source, const Connection& connection,
                             const Params& params, int cursorType) {
    std::optional<ReadOnlyScope> scope;
    // Left out where Open is bound to refuse, so that the caller gets Open's own error and not one
    // from the scope.
    if (connection.State() == adStateOpen && !m_data->open)
        scope.emplace(connection);
    // Every row is read inside the scope, under its time limit: a walk that
    // stepped the statement later would run it on without either.
    const bool forwardOnly =
        cursorType == adOpenForwardOnly || (cursorType == -1 && CursorType() == adOpenForwardOnly);
    Open(source, connection, params, forwardOnly ? adOpenStatic : cursorType, adLockReadOnly, -1);
    // Although all rows are in memory, the type is put back so that RecordCount answers -1, as for
    // other forward-only recordsets.
    if (forwardOnly)
        m_data->cursorType = adOpenForwardOnly;
    // Set after Open, which clears it. It makes materialize run the statement inside a read-only
    // scope.
    m_data->onlyReads = true;
}

void Recordset::Close() {
    m_data->requireOpen();
    m_data->close();
}

int Recordset::State() const {
    return m_data->open ? adStateOpen : adStateClosed;
}

bool Recordset::FollowsFailure() const {
    return !m_data->open && m_data->followsFailure;
}

void Recordset::MarkFollowsFailure() {
    if (!m_data->open)
        m_data->followsFailure = true;
}

Connection Recordset::ActiveConnection() const {
    return m_data->connection;
}

// After a Delete neither Eof nor Bof is true, even if no row is left; the next move settles where
// the position is. An empty result that had no Delete is at both.
bool Recordset::Eof() const {
    m_data->requireOpen();
    return !m_data->onDeleted && m_data->pos >= long(m_data->rows.size());
}

bool Recordset::Bof() const {
    m_data->requireOpen();
    return !m_data->onDeleted && (m_data->pos < 0 || m_data->rows.empty());
}

namespace {

// A move ends an edit that was not written, as the program's recordsets
// write it on the move.
void settleEdit(Recordset& rs, RecordsetData& d) {
    // An Update that raises leaves the edit pending and the move undone, so the caller can correct
    // the values or call CancelUpdate.
    if (d.editMode != adEditNone)
        rs.Update();
}

} // namespace

void Recordset::MoveFirst() {
    RecordsetData& d = *m_data;
    d.requireOpen();
    // While streaming, `rows` holds just the current row, so its first entry would not be the
    // first row of the result.
    d.materialize();
    settleEdit(*this, d);
    if (d.rows.empty())
        raise(errNoCurrentRecord);
    d.pos = 0;
    d.onDeleted = false;
}

void Recordset::MoveLast() {
    RecordsetData& d = *m_data;
    d.requireOpen();
    d.materialize();
    settleEdit(*this, d);
    if (d.rows.empty())
        raise(errNoCurrentRecord);
    d.pos = long(d.rows.size()) - 1;
    d.onDeleted = false;
}

void Recordset::MoveNext() {
    RecordsetData& d = *m_data;
    d.requireOpen();
    settleEdit(*this, d);
    if (d.onDeleted) {
        d.onDeleted = false; // already on the row after the deleted one
        return;
    }
    // Stepping off the last row is allowed and gives Eof; a further step raises.
    if (d.pos >= long(d.rows.size()))
        raise(errNoCurrentRecord);
    // Tested after settleEdit, because an Update reads all rows and drops the stream. While
    // streaming, the single row is refilled in place and pos stays 0; when the cursor runs out pos
    // becomes 1, the row count, and Eof turns true.
    if (d.stream) {
        if (d.stream->next(&d.rows.front()))
            ++d.streamIndex;
        else
            ++d.pos;
        return;
    }
    ++d.pos;
}

void Recordset::MovePrevious() {
    RecordsetData& d = *m_data;
    d.requireOpen();
    d.materialize();
    settleEdit(*this, d);
    if (d.onDeleted) {
        d.onDeleted = false;
        // pos names the row after the deleted one. With index 2 deleted, it steps from 2 to 1;
        // with the only row deleted, it goes to -1 and Bof, without the error an empty recordset
        // raises below.
        --d.pos;
        return;
    }
    if (d.pos < 0 || d.rows.empty())
        raise(errNoCurrentRecord);
    --d.pos;
}

void Recordset::Move(long rows) {
    RecordsetData& d = *m_data;
    d.requireOpen();
    d.materialize();
    settleEdit(*this, d);
    if (rows == 0)
        return;
    // The position is already on the row after the deleted one, which uses up one forward step:
    // Move(1) stays at pos and Move(3) adds 2. Backward moves need no such allowance.
    if (d.onDeleted && rows > 0)
        --rows;
    d.onDeleted = false;
    long target = d.pos + rows;
    // Moves too far stop at the ends without an error: among 5 rows, from pos 3, Move(10) is cut
    // from 13 to 5 (Eof) and Move(-9) from -6 to -1 (Bof).
    if (target < 0)
        target = -1;
    if (target > long(d.rows.size()))
        target = long(d.rows.size());
    d.pos = target;
}

long Recordset::RecordCount() const {
    m_data->requireOpen();
    if (m_data->cursorType == adOpenForwardOnly)
        return -1;
    return long(m_data->rows.size());
}

long Recordset::AbsolutePosition() const {
    m_data->requireOpen();
    if (!m_data->atRow())
        return -1;
    // Counts from 1. A stream keeps pos at 0 for each row, so its own counter gives the number.
    return (m_data->stream ? m_data->streamIndex : m_data->pos) + 1;
}

void Recordset::setAbsolutePosition(long position) {
    RecordsetData& d = *m_data;
    d.requireOpen();
    d.materialize();
    // Checked before the pending edit is written: a bad position leaves the edit pending, and the
    // row an AddNew would append cannot be named yet.
    if (position < 1 || position > long(d.rows.size()))
        raise(errArgumentsWrong);
    settleEdit(*this, d);
    d.pos = position - 1;
    d.onDeleted = false;
}

namespace {

struct Criterion {
    int field = -1;
    QString op;
    Variant value;
};

// Reads "field operator constant" and nothing longer. For Qty >= -5, the signs > and = are joined
// into the operator, the minus is remembered, and 5 becomes -5.
Criterion parseCriterion(const RecordsetData& d, const QString& text) {
    const auto all = tokenize(text, SqlDialect::Jet);
    std::vector<const Token*> toks;
    for (const auto& t : all)
        if (!t.isBlank())
            toks.push_back(&t);
    Criterion c;
    if (toks.size() < 3)
        raise(errArgumentsWrong);
    c.field = d.indexOf(toks[0]->value);
    if (c.field < 0)
        raise(errItemNotFound);
    size_t k = 1;
    c.op = toks[k]->text.toUpper();
    if (toks[k]->is("<") || toks[k]->is(">")) {
        if (k + 1 < toks.size() && (toks[k + 1]->is("=") || toks[k + 1]->is(">"))) {
            c.op += toks[++k]->text;
        }
    }
    ++k;
    bool negative = false;
    if (k < toks.size() && toks[k]->is("-")) {
        negative = true;
        ++k;
    }
    // The constant must be the last token, so conditions joined with AND are refused.
    if (k + 1 != toks.size())
        raise(errArgumentsWrong);
    const Token& v = *toks[k];
    switch (v.kind) {
    case TokenKind::Number:
        c.value = Variant((negative ? -1 : 1) * v.text.toDouble());
        break;
    case TokenKind::String:
    case TokenKind::DoubleQuoted:
        c.value = Variant(v.value);
        break;
    case TokenKind::Date: {
        QDate date;
        QTime time;
        if (!DateText::parseLiteral(v.value, &date, &time))
            raise(errArgumentsWrong);
        c.value = Variant::date(date, time);
        break;
    }
    default:
        if (v.is("NULL"))
            c.value = Variant::null();
        else
            raise(errArgumentsWrong);
    }
    return c;
}

// -1, 0, 1, or 2 when the two cannot be compared (a Null).
int compareValues(const Variant& a, const Variant& b) {
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return 2;
    // A date on either side makes both be compared as dates, ahead of the number and text rules.
    if (a.isDateValue() || b.isDateValue()) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // As numbers 9 comes before 10; the text comparison below would put "10" first. That one
    // ignores case.
    if (a.isNumber() && b.isNumeric()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int r = a.toString().toCaseFolded().compare(b.toString().toCaseFolded());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool matches(const Criterion& c, const Variant& v) {
    // Against NULL, "=" finds empty or Null values, and any other operator finds the rest.
    if (c.value.isNull())
        return c.op == QLatin1String("=") ? v.isEmptyOrNull() : !v.isEmptyOrNull();
    const int r = compareValues(v, c.value);
    // A Null matches no operator, not even "<>": City <> 'Rome' passes over a row without a city.
    if (r == 2)
        return false;
    if (c.op == QLatin1String("="))
        return r == 0;
    if (c.op == QLatin1String("<>"))
        return r != 0;
    if (c.op == QLatin1String("<"))
        return r < 0;
    if (c.op == QLatin1String(">"))
        return r > 0;
    if (c.op == QLatin1String("<="))
        return r <= 0;
    if (c.op == QLatin1String(">="))
        return r >= 0;
    // The parser takes any operator, so an unknown one is refused here, at the first value that
    // can be compared.
    raise(errArgumentsWrong);
}

} // namespace

void Recordset::Find(const QString& criterion, long skipRows) {
    RecordsetData& d = *m_data;
    d.requireOpen();
    d.materialize();
    settleEdit(*this, d);
    const Criterion c = parseCriterion(d, criterion);
    // The search includes the current row, so finding the next match takes a skipRows of 1: from
    // index 4 it starts at 5. From before the first row it counts from 0. Without a match the
    // position ends at Eof.
    long start = (d.pos < 0 ? 0 : d.pos) + skipRows;
    d.onDeleted = false;
    for (long i = start; i < long(d.rows.size()); ++i) {
        if (matches(c, d.rows[size_t(i)][size_t(c.field)])) {
            d.pos = i;
            return;
        }
    }
    d.pos = long(d.rows.size());
}

int Recordset::FieldCount() const {
    m_data->requireOpen();
    return int(m_data->columns.size());
}

Field Recordset::Fields(int index) const {
    m_data->requireOpen();
    if (index < 0 || index >= int(m_data->columns.size()))
        raise(errItemNotFound);
    return Field(m_data, index);
}

Field Recordset::Fields(const QString& name) const {
    m_data->requireOpen();
    const int i = m_data->indexOf(name);
    if (i < 0)
        raise(errItemNotFound);
    return Field(m_data, i);
}

bool Recordset::hasField(const QString& name) const {
    return m_data->open && m_data->indexOf(name) >= 0;
}

QStringList Recordset::fieldNames() const {
    QStringList out;
    for (const auto& c : m_data->columns)
        out << c.name;
    return out;
}

// ---- editing ---------------------------------------------------------------

namespace {

void requireUpdatable(RecordsetData& d) {
    d.requireOpen();
    if (d.lockType == adLockReadOnly || d.lockType == adLockUnspecified)
        raise(errFeatureNotAvailable);
    // Update and Delete pick the row by pos, which is 0 for each row while streaming, so the whole
    // result is needed first.
    d.materialize();
}

// The table the recordset's rows come from.
const TableDesc& baseTable(RecordsetData& d) {
    // Described once, at the first edit, and kept until the next load or Close. Expression columns
    // have no table and are passed over, but at least one column must name one.
    if (!d.table) {
        QString name;
        for (const auto& c : d.columns) {
            if (c.baseTable.isEmpty())
                continue;
            if (name.isEmpty())
                name = c.baseTable;
            else if (c.baseTable.compare(name, Qt::CaseInsensitive) != 0) {
                raise(errFeatureNotAvailable,
                      QStringLiteral("Rows drawn from several tables cannot be changed."));
            }
        }
        if (name.isEmpty())
            raise(errFeatureNotAvailable);
        d.table = d.connection.engine().describe(name);
    }
    return *d.table;
}

// The table's position of each recordset column (-1 for expressions).
std::vector<int> tableColumns(RecordsetData& d, const TableDesc& t) {
    // For a table (Id, Name) and a query giving Name, Id and an expression, the result is 1, 0,
    // -1.
    std::vector<int> out;
    for (const auto& c : d.columns)
        out.push_back(c.baseTable.isEmpty() ? -1 : t.indexOf(c.baseColumn));
    return out;
}

} // namespace

void Recordset::AddNew() {
    RecordsetData& d = *m_data;
    requireUpdatable(d);
    settleEdit(*this, d);
    d.editMode = adEditAdd;
    // The new row exists only in this buffer until Update; the position does not change. Columns
    // never assigned stay unmarked, so Update leaves them out of the insert.
    d.edit.assign(d.columns.size(), Variant::null());
    d.changed.assign(d.columns.size(), false);
}

void Recordset::CancelUpdate() {
    RecordsetData& d = *m_data;
    d.requireOpen();
    d.editMode = adEditNone;
    d.edit.clear();
    d.changed.clear();
}

int Recordset::EditMode() const {
    m_data->requireOpen();
    return m_data->editMode;
}

// Writes the changed columns that belong to the table, as an insert or as an update of the current
// row. The buffer and edit mode are cleared only at the end, so a failure leaves the edit pending.
void Recordset::Update() {
    RecordsetData& d = *m_data;
    requireUpdatable(d);
    if (d.editMode == adEditNone)
        return;
    const TableDesc& t = baseTable(d);
    const std::vector<int> map = tableColumns(d, t);
    std::vector<int> setCols;
    Params values;
    for (size_t i = 0; i < d.columns.size(); ++i) {
        if (!d.changed[i] || map[i] < 0)
            continue;
        setCols.push_back(map[i]);
        values.push_back(d.edit[i]);
    }
    Engine& engine = d.connection.engine();
    if (d.editMode == adEditAdd) {
        const std::vector<Variant> stored = engine.insertRow(t, setCols, values);
        std::vector<Variant> row(d.columns.size(), Variant::null());
        // `stored` is in the table's column order, so map[i] picks the value; taking it from there
        // shows what the insert really stored. An expression column keeps what the buffer holds.
        for (size_t i = 0; i < d.columns.size(); ++i)
            row[i] = map[i] >= 0 ? stored[size_t(map[i])] : d.edit[i];
        d.rows.push_back(std::move(row));
        d.pos = long(d.rows.size()) - 1;
    } else {
        // The row is found by its key, or by all it held when there is none.
        const std::vector<Variant>& original = d.rows[size_t(d.pos)];
        std::vector<int> whereCols;
        Params whereValues;
        bool keyed = t.hasKey();
        if (keyed) {
            for (size_t k = 0; k < t.columns.size(); ++k) {
                if (!t.columns[k].keyColumn)
                    continue;
                // Goes from the table's key column to its place in the recordset: with map 1, 0
                // and key column 0, the value is original[1].
                auto it = std::find(map.begin(), map.end(), int(k));
                if (it == map.end()) {
                    // One key column missing from the query is enough to drop the key, since the
                    // rest of it could fit several rows.
                    keyed = false;
                    break;
                }
                whereCols.push_back(int(k));
                whereValues.push_back(original[size_t(it - map.begin())]);
            }
        }
        if (!keyed) {
            whereCols.clear();
            whereValues.clear();
            for (size_t i = 0; i < d.columns.size(); ++i) {
                if (map[i] < 0)
                    continue;
                whereCols.push_back(map[i]);
                // Compares with the values as they were read, not the edited ones, so a row
                // changed elsewhere in these columns is no longer found.
                whereValues.push_back(original[i]);
            }
        }
        if (engine.updateRow(t, setCols, values, whereCols, whereValues) == 0)
            raise(errRowNotFound);
        // The buffer replaces the whole row, so it has to hold the unchanged columns as well.
        d.rows[size_t(d.pos)] = d.edit;
    }
    d.editMode = adEditNone;
    d.edit.clear();
    d.changed.clear();
}

// Deletes the current row, found by its key if the query has all of it, otherwise by each table
// column it read. A row still being added is just dropped, with nothing sent to the database.
void Recordset::Delete() {
    RecordsetData& d = *m_data;
    requireUpdatable(d);
    if (d.editMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    if (!d.atRow())
        raise(errNoCurrentRecord);
    d.editMode = adEditNone;
    const TableDesc& t = baseTable(d);
    const std::vector<int> map = tableColumns(d, t);
    const std::vector<Variant>& original = d.rows[size_t(d.pos)];
    std::vector<int> whereCols;
    Params whereValues;
    std::vector<int> keyCols;
    for (size_t k = 0; k < t.columns.size(); ++k)
        if (t.columns[k].keyColumn)
            keyCols.push_back(int(k));
    bool keyed = !keyCols.empty();
    for (int k : keyCols)
        if (std::find(map.begin(), map.end(), k) == map.end())
            keyed = false;
    for (size_t i = 0; i < d.columns.size(); ++i) {
        if (map[i] < 0)
            continue;
        if (keyed && !t.columns[size_t(map[i])].keyColumn)
            continue;
        whereCols.push_back(map[i]);
        whereValues.push_back(original[i]);
    }
    // The row leaves memory only after the database has deleted it; if none matched, the recordset
    // keeps it.
    if (d.connection.engine().deleteRow(t, whereCols, whereValues) == 0)
        raise(errRowNotFound);
    d.rows.erase(d.rows.begin() + d.pos);
    // After the erase, pos already names the following row. The flag lets the next move take that
    // into account, so that MoveNext does not skip a row.
    d.onDeleted = true;
}

} // namespace ado
