#include "SqliteReadRules.h"

#include "AdoError.h"
#include "SecretColumns.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace ado {

namespace {

// The engine's names of the functions a list or report needs, as the
// program's SQL reaches them after the rewrite: the file engine's own and
// the built-in aggregates, texts, numbers, dates and null choices.
const char* const kReaderFunctions[] = {
    "count",          "sum",         "avg",           "min",          "max",         "total",
    "group_concat",   "row_number",  "rank",          "dense_rank",   "abs",         "round",
    "floor",          "ceil",        "ceiling",       "sign",         "mod",         "trunc",
    "power",          "sqrt",        "length",        "substr",       "substring",   "upper",
    "lower",          "trim",        "ltrim",         "rtrim",        "instr",       "char",
    "like",           "coalesce",    "ifnull",        "nullif",       "iif",         "date",
    "time",           "datetime",    "julianday",     "strftime",     "jet_ucase",   "jet_lcase",
    "jet_len",        "jet_mid",     "jet_left",      "jet_right",    "jet_trim",    "jet_ltrim",
    "jet_rtrim",      "jet_nz",      "jet_isnull",    "jet_iif",      "jet_now",     "jet_date",
    "jet_time",       "jet_year",    "jet_month",     "jet_day",      "jet_hour",    "jet_minute",
    "jet_second",     "jet_cdate",   "jet_datevalue", "jet_datediff", "jet_dateadd", "jet_cstr",
    "jet_clng",       "jet_cdbl",    "jet_val",       "jet_instr",    "jet_round",   "jet_concat",
    "jet_string_agg", "jet_replace", "jet_cat",       "jet_plus",     "jet_mod",     "jet_idiv",
    "jet_minus",      "jet_times",   "jet_div",       "jet_pow",      "jet_rem",     "jet_num",
    "jet_truth",      "jet_neg",     "jet_yesno",
};

bool isListedFunction(const char* name) {
    const QByteArray lower = QByteArray(name).toLower();
    return std::any_of(std::begin(kReaderFunctions), std::end(kReaderFunctions),
                       [&lower](const char* f) { return lower == f; });
}

// Set where the rules refuse a recursive WITH, on the thread that prepares
// the statement, for the error that follows to say why.
thread_local bool t_recursionRefused = false;

} // namespace

namespace {

// One statement of the engine's own; a failed step raises.
class OwnStatement {
public:
    OwnStatement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            raise(errGeneric, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~OwnStatement() { sqlite3_finalize(m_st); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;

    bool step() {
        const int rc = sqlite3_step(m_st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raise(errGeneric, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return rc == SQLITE_ROW;
    }
    sqlite3_stmt* get() const { return m_st; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

} // namespace

const QSet<QByteArray>& SqliteReadRules::Tables::of(sqlite3* db) {
    // The file's schema cookie moves with every change of its design, made
    // by this connection or another one.
    OwnStatement version(db, "PRAGMA schema_version");
    const long long now = version.step() ? sqlite3_column_int64(version.get(), 0) : -1;
    if (now == m_schemaVersion && now != -1)
        return m_names;
    m_schemaVersion = -1;
    m_names.clear();
    // No LIKE: the engine's own reads patterns its way.
    OwnStatement names(db, "SELECT lower(name) FROM sqlite_schema WHERE type IN ('table', 'view') "
                           "AND lower(substr(name, 1, 7)) <> 'sqlite_'");
    while (names.step())
        m_names.insert(
            QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0))));
    m_schemaVersion = now;
    return m_names;
}

SqliteReadRules::SqliteReadRules(sqlite3* db, Tables& tables) : m_db(db), m_tables(tables.of(db)) {
    sqlite3_set_authorizer(db, &SqliteReadRules::authorize, this);
}

bool SqliteReadRules::takeRecursionRefused() noexcept {
    return std::exchange(t_recursionRefused, false);
}

SqliteReadRules::~SqliteReadRules() {
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
}

int SqliteReadRules::authorize(void* rules, int action, const char* first, const char* second,
                               const char* database, const char*) {
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ:
        // A table read for no column (COUNT(*)) comes without its schema.
        return (!database || qstrcmp(database, "main") == 0) && first &&
                       static_cast<const SqliteReadRules*>(rules)->m_tables.contains(
                           QByteArray(first).toLower()) &&
                       !(second &&
                         secretColumn(QString::fromUtf8(first), QString::fromUtf8(second)))
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return second && isListedFunction(second) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_RECURSIVE:
        t_recursionRefused = true;
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

} // namespace ado
