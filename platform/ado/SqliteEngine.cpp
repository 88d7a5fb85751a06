#include "SqliteEngine.h"

#include "AdoError.h"
#include "AdoLog.h"
#include "ColumnTypes.h"
#include "DateText.h"
#include "LockWaitLimit.h"
#include "SchemaRowsets.h"
#include "SqlRewriter.h"
#include "SqliteFunctions.h"
#include "SqliteHeapBudget.h"
#include "SqliteReadRules.h"
#include "platform/core/SwallowedError.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado {

namespace {

// How many steps of the engine's machine pass between two looks at the clock
// while a statement of a user's runs: one step may copy a value at the length
// limit.
constexpr int kProgressSteps = 100;

constexpr int kPageCacheKiB = 16 * 1024; // per connection, at most
// The most the engine may take, besides what it held before, for a statement
// of a user's: a few values at the length limit, sorting, its own program.
constexpr qint64 kTypedHeapBytes = qint64(256) * 1024 * 1024;
// The library's own: enough for a walk that reads each page once.
constexpr int kInOrderPageCacheKiB = 2000;

// Set before the library's first use: its count of the memory it holds
// takes one mutex for the whole process at every allocation, which two
// connections reading at once (a big folder read in two parts) then wait on
// by turns. Nothing here reads that count.
void configureLibraryOnce() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (!SqliteHeapBudget::install())
            qCWarning(lcAdo) << "the engine was in use already: the memory of users' "
                                "statements is not bounded";
        return true;
    }();
    (void)configured;
}
// The file's user_version from which every table's triggers keep decimals
// to their scale; older files are brought there once.
constexpr int kStoredFormsVersion = 2;

// How an engine failure reaches the program: the error number the program
// would have met and its description. The first rule that fits wins; "%1"
// stands for the detail after the engine's "...: " (a name), "%2" for the
// engine's whole message.
struct ErrorRule {
    int code;            // primary result code, or -1 for any
    const char* message; // start of the engine's message, or "" for any
    long number;
    const char* description;
};

constexpr std::array kErrorRules{
    ErrorRule{-1, "no such table:", errTableNotFound,
              "The database engine cannot find the input table or query '%1'. Make sure it "
              "exists and that its name is spelled correctly."},
    ErrorRule{-1, "no such column:", errMissingParameter,
              "No value given for one or more required parameters. (Unknown field '%1'.)"},
    ErrorRule{-1, "no such collation sequence", errGeneric, "%2"},
    ErrorRule{SQLITE_CONSTRAINT, "", errIntegrity,
              "The changes you requested to the table were not successful because they would "
              "create duplicate values in the index, primary key, or relationship, or leave a "
              "required field empty. (%2)"},
    ErrorRule{SQLITE_BUSY, "", errLocked, "Could not update; currently locked."},
    ErrorRule{SQLITE_LOCKED, "", errLocked, "Could not update; currently locked."},
    ErrorRule{SQLITE_NOTADB, "", errGeneric, "Unrecognized database format."},
    ErrorRule{SQLITE_CORRUPT, "", errGeneric, "Unrecognized database format."},
    ErrorRule{SQLITE_READONLY, "", errGeneric, "Cannot update. Database or object is read-only."},
    ErrorRule{SQLITE_CANTOPEN, "", errTableNotFound, "Could not find file."},
    ErrorRule{SQLITE_PERM, "", errGeneric, "Cannot open the database file: permission denied."},
    ErrorRule{SQLITE_INTERRUPT, "", errTimeout, "Query timeout expired"},
    ErrorRule{SQLITE_MISMATCH, "", errCannotConvert, "Data type mismatch in criteria expression."},
    ErrorRule{SQLITE_TOOBIG, "", errMultipleStep,
              "Multiple-step operation generated errors. Check each status value."},
    ErrorRule{SQLITE_FULL, "", errGeneric, "Disk or network error: the disk is full."},
    ErrorRule{SQLITE_IOERR, "", errGeneric, "Disk or network error."},
    ErrorRule{SQLITE_RANGE, "", errMissingParameter,
              "No value given for one or more required parameters."},
    ErrorRule{SQLITE_ERROR, "", errCommandSyntax, "%2"},
    ErrorRule{-1, "", errGeneric, "%2"},
};

[[noreturn]] void raiseSqlite(int code, const QString& message) {
    const int primary = code & 0xff;
    for (const auto& rule : kErrorRules) {
        if (rule.code != -1 && rule.code != primary)
            continue;
        const QLatin1String start(rule.message);
        if (start.size() > 0 && !message.startsWith(start))
            continue;
        const qsizetype colon = message.indexOf(u':');
        const QString detail = colon >= 0 ? message.mid(colon + 1).trimmed() : message;
        QString text = QString::fromUtf8(rule.description);
        text.replace(QLatin1String("%1"), detail).replace(QLatin1String("%2"), message);
        raise(rule.number, text);
    }
    raise(errGeneric, message);
}

[[noreturn]] void raiseFrom(sqlite3* db, int code) {
    // Only a statement of a user's runs under this limit, and it may not
    // write: the value it made grew past it.
    const bool typed = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1) == kTypedValueBytes;
    if (SqliteReadRules::takeRecursionRefused() && (code & 0xff) == SQLITE_AUTH)
        raise(errCommandSyntax, typedRecursionRefusalText());
    if (typed && (code & 0xff) == SQLITE_TOOBIG)
        raise(errMultipleStep, typedValueTooLongText());
    if (typed && (code & 0xff) == SQLITE_NOMEM)
        raise(errGeneric,
              QStringLiteral("The statement needs more than %1 MB of memory, the most %2 may take.")
                  .arg(kTypedHeapBytes / (1024 * 1024))
                  .arg(QLatin1String(kTypedLimitWords)));
    raiseSqlite(code, QString::fromUtf8(sqlite3_errmsg(db)));
}

// The engine's side of the rewrite: names of functions, declarations of types.
class SqliteTarget : public SqlTarget {
public:
    bool turnsRightJoins() const override { return true; }
    QString exactText() const override { return QStringLiteral("(%1 COLLATE BINARY)"); }
    // The dialect's operators and choices by the program's functions, which
    // read a value of any type as the server does.
    QString asText() const override { return QStringLiteral("jet_cstr(%1)"); }
    QString binary(DialectOperator op) const override {
        switch (op) {
        case DialectOperator::Join:
            return QStringLiteral("jet_cat(%1, %2)");
        case DialectOperator::Add:
            return QStringLiteral("jet_plus(%1, %2)");
        case DialectOperator::Sub:
            return QStringLiteral("jet_minus(%1, %2)");
        case DialectOperator::Mul:
            return QStringLiteral("jet_times(%1, %2)");
        case DialectOperator::Div:
            return QStringLiteral("jet_div(%1, %2)");
        case DialectOperator::IntDiv:
            return QStringLiteral("jet_idiv(%1, %2)");
        case DialectOperator::Mod:
            return QStringLiteral("jet_mod(%1, %2)");
        case DialectOperator::Rem:
            return QStringLiteral("jet_rem(%1, %2)");
        case DialectOperator::Pow:
            return QStringLiteral("jet_pow(%1, %2)");
        }
        return QString();
    }
    QString negate() const override { return QStringLiteral("jet_neg(%1)"); }
    // A number compared with a text column: the column's text affinity would
    // make the number a text, so the number takes the affinity of one.
    QString numberComparand() const override { return QStringLiteral("CAST(%1 AS NUMERIC)"); }
    QString truth() const override { return QStringLiteral("jet_truth(%1)"); }
    QString truthValue() const override { return QStringLiteral("jet_yesno(%1)"); }
    // Sum, Avg and the mathematical functions take a text that is a number,
    // and a date as its day number.
    QString argument(const QString& upper, int, int) const override {
        for (const char* name :
             {"SUM", "AVG", "ABS", "FLOOR", "CEILING", "CEIL", "SIGN", "TRUNC", "SQRT"})
            if (upper == QLatin1String(name))
                return QStringLiteral("jet_num(%1)");
        return QString();
    }
    QString function(const QString& upper) const override {
        static const std::array<std::pair<const char*, const char*>, 46> kMap{{
            {"UCASE", "jet_ucase"},
            {"UPPER", "jet_ucase"},
            {"LCASE", "jet_lcase"},
            {"LOWER", "jet_lcase"},
            {"LEN", "jet_len"},
            {"LENGTH", "jet_len"},
            {"REPLACE", "jet_replace"},
            {"MID", "jet_mid"},
            {"SUBSTRING", "jet_mid"},
            {"LEFT", "jet_left"},
            {"RIGHT", "jet_right"},
            {"TRIM", "jet_trim"},
            {"LTRIM", "jet_ltrim"},
            {"RTRIM", "jet_rtrim"},
            {"NZ", "jet_nz"},
            {"ISNULL", "jet_isnull"},
            {"IIF", "jet_iif"},
            {"NOW", "jet_now"},
            {"GETDATE", "jet_now"},
            {"DATE", "jet_date"},
            {"TIME", "jet_time"},
            {"YEAR", "jet_year"},
            {"MONTH", "jet_month"},
            {"DAY", "jet_day"},
            {"HOUR", "jet_hour"},
            {"MINUTE", "jet_minute"},
            {"SECOND", "jet_second"},
            {"CDATE", "jet_cdate"},
            {"DATEVALUE", "jet_datevalue"},
            {"DATEDIFF", "jet_datediff"},
            {"DATEADD", "jet_dateadd"},
            {"CSTR", "jet_cstr"},
            {"CLNG", "jet_clng"},
            {"CINT", "jet_clng"},
            {"CDBL", "jet_cdbl"},
            {"CSNG", "jet_cdbl"},
            {"VAL", "jet_val"},
            {"INSTR", "jet_instr"},
            {"ROUND", "jet_round"},
            {"SUBSTR", "jet_mid"},
            {"MOD", "jet_rem"},
            {"POWER", "jet_pow"},
            {"CONCAT", "jet_concat"},
            {"STRING_AGG", "jet_string_agg"},
            {"COUNT", nullptr},
            {"MAX", nullptr},
        }};
        for (const auto& [from, to] : kMap)
            if (to && upper == QLatin1String(from))
                return QString::fromLatin1(to);
        return QString();
    }

    QString columnType(const ColumnType& t) const override {
        switch (t.kind) {
        case ColumnKind::Text:
            return QStringLiteral("VARCHAR(%1) COLLATE JETNOCASE").arg(t.size);
        case ColumnKind::LongText:
            return QStringLiteral("LONGTEXT COLLATE JETNOCASE");
        case ColumnKind::Boolean:
            return QStringLiteral("YESNO");
        case ColumnKind::Byte:
            return QStringLiteral("TINYINT");
        case ColumnKind::SmallInt:
            return QStringLiteral("SMALLINT");
        case ColumnKind::Int:
        case ColumnKind::Counter:
            return QStringLiteral("INT");
        case ColumnKind::BigInt:
            return QStringLiteral("BIGINT");
        case ColumnKind::Single:
            return QStringLiteral("REAL");
        case ColumnKind::Double:
            return QStringLiteral("DOUBLE");
        case ColumnKind::Decimal:
            return QStringLiteral("DECIMAL(%1,%2)").arg(t.precision).arg(t.scale);
        case ColumnKind::Currency:
            return QStringLiteral("CURRENCY");
        case ColumnKind::DateTime:
            return QStringLiteral("DATETIME COLLATE JETDATE");
        case ColumnKind::Binary:
            return QStringLiteral("BLOB");
        case ColumnKind::Guid:
            return QStringLiteral("GUID");
        case ColumnKind::Unknown:
            break;
        }
        return t.written;
    }

    QString identityKey(const QString& constraintName) const override {
        // Only a column declared exactly INTEGER PRIMARY KEY counts up by itself.
        if (constraintName.isEmpty())
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return QStringLiteral("INTEGER CONSTRAINT %1 PRIMARY KEY AUTOINCREMENT")
            .arg(quoteName(constraintName));
    }
};

const SqliteTarget& target() {
    static const SqliteTarget t;
    return t;
}

QString quoted(const QString& name) {
    return target().quoteName(name);
}

// The declared type of a column as the engine reports it.
ColumnType declaredType(const char* decl) {
    if (!decl || !*decl)
        return {};
    const QString d = QString::fromUtf8(decl).trimmed();
    qsizetype end = 0;
    while (end < d.size() && (d[end].isLetterOrNumber() || d[end] == u'_'))
        ++end;
    std::vector<int> args;
    const qsizetype open = d.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = d.indexOf(u')', open);
        for (const QString& a : d.mid(open + 1, close - open - 1).split(u','))
            args.push_back(a.trimmed().toInt());
    }
    ColumnType t = ColumnTypes::fromDdl(d.left(end), args, SqlDialect::Jet);
    if (t.kind == ColumnKind::Unknown) {
        // A file made elsewhere: the engine's own affinity rules.
        const QString u = d.toUpper();
        if (u.contains(QLatin1String("INT")))
            t.kind = ColumnKind::Int;
        else if (u.contains(QLatin1String("CHAR")) || u.contains(QLatin1String("CLOB")))
            t.kind = ColumnKind::LongText;
        else if (u.contains(QLatin1String("REAL")) || u.contains(QLatin1String("FLOA")) ||
                 u.contains(QLatin1String("DOUB")))
            t.kind = ColumnKind::Double;
        else if (u.contains(QLatin1String("BLOB")))
            t.kind = ColumnKind::Binary;
    }
    return t;
}

QDateTime fromOleDate(double days) {
    static const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return base.addMSecs(static_cast<qint64>(std::llround(days * 86400.0) * 1000));
}

constexpr int kShortText = 48;

// Widens a short ASCII text into out (kShortText places); false for a longer
// or non-ASCII one.
bool asciiInto(const char* p, int n, char16_t* out) {
    if (!p || n > kShortText)
        return false;
    for (int k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        if (c >= 0x80)
            return false;
        out[k] = c;
    }
    return true;
}

Variant integerValue(sqlite3_int64 v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(int32_t(v));
    return Variant(int64_t(v));
}

QString valueText(sqlite3_value* cell) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
    return QString::fromUtf8(p, sqlite3_value_bytes(cell));
}

QString columnText(sqlite3_stmt* st, int i) {
    return valueText(sqlite3_column_value(st, i));
}

// A stored value in the program's value type, by the column's type code. The
// cell is a column's value, looked up once for all the calls on it (a connection
// is used by one thread at a time, so the value may be read as it stands).
Variant readValue(sqlite3_value* cell, int type) {
    const int storage = sqlite3_value_type(cell);
    if (storage == SQLITE_NULL)
        return Variant::null();
    switch (type) {
    case adBoolean:
        if (storage == SQLITE_TEXT) {
            const QString s = valueText(cell);
            return Variant(s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                           s.toDouble() != 0.0);
        }
        return Variant(sqlite3_value_double(cell) != 0.0);
    case adSmallInt:
    case adUnsignedTinyInt:
    case adInteger:
    case adBigInt:
        if (storage == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_value_int64(cell);
            if (type != adInteger && type != adBigInt && v >= -32768 && v <= 32767)
                return Variant(int16_t(v));
            return integerValue(v);
        }
        if (storage == SQLITE_FLOAT)
            return Variant(sqlite3_value_double(cell));
        return Variant(valueText(cell));
    case adSingle:
    case adDouble:
    case adNumeric:
    case adCurrency:
        if (storage == SQLITE_TEXT)
            return Variant(valueText(cell));
        return Variant(sqlite3_value_double(cell));
    case adDate: {
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Variant(fromOleDate(sqlite3_value_double(cell)));
        QDate d;
        QTime t;
        // A stored date is a short ASCII text: read where it lies, no text made.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        const int n = sqlite3_value_bytes(cell);
        if (p && DateText::readCanonical(QByteArrayView(p, n), &d, &t))
            return Variant::date(d, t);
        char16_t wide[kShortText];
        if (asciiInto(p, n, wide)) {
            if (DateText::parseStored(QStringView(wide, n), &d, &t))
                return Variant::date(d, t);
            return Variant(QString(reinterpret_cast<const QChar*>(wide), n));
        }
        const QString s = QString::fromUtf8(p, n);
        if (DateText::parseStored(s, &d, &t))
            return Variant::date(d, t);
        return Variant(s);
    }
    case adEmpty: {
        // An expression: its value decides.
        if (storage == SQLITE_INTEGER)
            return integerValue(sqlite3_value_int64(cell));
        if (storage == SQLITE_FLOAT)
            return Variant(sqlite3_value_double(cell));
        const QString s = valueText(cell);
        QDate d;
        QTime t;
        if (DateText::isCanonical(s) && DateText::parseStored(s, &d, &t))
            return Variant::date(d, t);
        return Variant(s);
    }
    default:
        if (storage == SQLITE_FLOAT)
            return Variant(QString::number(sqlite3_value_double(cell), 'g', 15));
        return Variant(valueText(cell));
    }
}

} // namespace

// A prepared statement that is finalized when it goes.
class SqliteEngine::Statement {
public:
    // What the library takes to make and run it counts towards heap, when given.
    Statement(sqlite3* db, const QString& sql, SqliteHeapBudget* heap = nullptr)
        : m_db(db), m_heap(heap) {
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = [&] {
            const SqliteHeapBudget::Scope counted(m_heap);
            return sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_st, &tail);
        }();
        if (rc != SQLITE_OK)
            raiseFrom(db, rc);
        if (!m_st)
            raise(errCommandSyntax, QStringLiteral("Invalid SQL statement."));
        // One statement per call: what the engine would leave unread is refused.
        for (const char* p = tail; p && p < utf8.constData() + utf8.size(); ++p)
            if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
                sqlite3_finalize(m_st);
                raise(errCommandSyntax,
                      QStringLiteral("Characters found after end of SQL statement."));
            }
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const Params& params) {
        const int expected = sqlite3_bind_parameter_count(m_st);
        if (int(params.size()) != expected)
            raise(errMissingParameter,
                  QStringLiteral("No value given for one or more required parameters. (%1 "
                                 "expected, %2 given)")
                      .arg(expected)
                      .arg(params.size()));
        for (int i = 0; i < expected; ++i)
            bindOne(i + 1, params[size_t(i)]);
    }

    void bindOne(int index, const Variant& v) {
        int rc = SQLITE_OK;
        switch (v.kind()) {
        case Variant::Empty:
        case Variant::Null:
            rc = sqlite3_bind_null(m_st, index);
            break;
        case Variant::Integer:
        case Variant::Long:
        case Variant::LongLong:
            rc = sqlite3_bind_int64(m_st, index, v.toLongLong());
            break;
        case Variant::Double:
            rc = sqlite3_bind_double(m_st, index, v.toDouble());
            break;
        case Variant::Boolean:
            rc = sqlite3_bind_int(m_st, index, v.toBool() ? -1 : 0);
            break;
        case Variant::Date: {
            const QDateTime dt = v.toDateTime();
            rc = bindText(index, DateText::canonical(dt.date(), dt.time()));
            break;
        }
        case Variant::String:
            rc = bindText(index, v.toString());
            break;
        default:
            raise(errCannotConvert, QStringLiteral("An object cannot be a statement's value."));
        }
        if (rc != SQLITE_OK)
            raiseFrom(m_db, rc);
    }

    // Steps once; true while there is a row.
    bool step() {
        const int rc = [this] {
            const SqliteHeapBudget::Scope counted(m_heap);
            return sqlite3_step(m_st);
        }();
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        raiseFrom(m_db, rc);
    }

    sqlite3_stmt* get() const { return m_st; }

private:
    int bindText(int index, const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        return sqlite3_bind_text(m_st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_db;
    SqliteHeapBudget* m_heap;
    sqlite3_stmt* m_st = nullptr;
};

SqliteEngine::SqliteEngine(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}

SqliteEngine::~SqliteEngine() {
    m_readRules.reset();
    sqlite3_close_v2(m_db);
}

std::unique_ptr<SqliteEngine> SqliteEngine::open(const QString& path, int timeoutSeconds) {
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists() || info.isDir())
        raise(errTableNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    configureLibraryOnce();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        if ((rc & 0xff) == SQLITE_CANTOPEN)
            raise(errTableNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
        raiseSqlite(rc, message);
    }
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, path));
    registerSqliteFunctions(db, &engine->m_stop);
    // A quoted name that names nothing must fail, not turn into a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    engine->setTimeout(timeoutSeconds);
    // Reading the journal mode reads the file's header: a file that is not
    // a database fails here, not at its first statement.
    try {
        engine->run(QStringLiteral("PRAGMA journal_mode=WAL"), {});
    } catch (const AppError& e) {
        raise(e.Number(), e.Description() + QStringLiteral(" '%1'").arg(path));
    }
    engine->run(QStringLiteral("PRAGMA foreign_keys=OFF"), {});
    // A page cache of 16 MB, not the library's 2 MB: a search that walks a
    // date index looks up rows all over a big file, and with the small cache
    // it reads the same pages from the file again and again. Pages are taken
    // as they are needed and let go with the connection.
    engine->run(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKiB), {});
    engine->keepStoredForms();
    return engine;
}

void SqliteEngine::createFile(const QString& path) {
    if (path.trimmed().isEmpty() || QFileInfo::exists(path))
        raise(errGeneric, QStringLiteral("Database '%1' already exists.").arg(path));
    // Made owner-only before the engine writes to it; its journals take the
    // file's mode.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        raise(errGeneric, QStringLiteral("Cannot create the database '%1': %2.")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    configureLibraryOnce();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        QFile::remove(path);
        raise(errGeneric, QStringLiteral("Cannot create the database '%1'.").arg(path));
    }
    std::unique_ptr<SqliteEngine> engine(new SqliteEngine(db, path));
    engine->run(QStringLiteral("PRAGMA journal_mode=WAL"), {});
    // Writing the schema version gives the file its header at once.
    engine->run(QStringLiteral("PRAGMA user_version=%1").arg(kStoredFormsVersion), {});
}

void SqliteEngine::setTimeout(int seconds) {
    m_timeout = seconds;
    // Only a lock makes a statement of the file wait: it gives up after the
    // lock wait, or the connection's timeout when that is shorter.
    const int wait = seconds > 0 ? std::min(seconds, kLockWaitSeconds) : kLockWaitSeconds;
    sqlite3_busy_timeout(m_db, wait * 1000);
}

long SqliteEngine::run(const QString& sql, const Params& params) {
    Statement st(m_db, sql, m_heap.get());
    st.bind(params);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

QString SqliteEngine::rewritten(const QString& sql) {
    return rewriteSql(sql, SqlDialect::Jet, target()).sql;
}

long SqliteEngine::execute(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::Jet, target());
    const bool changesRows = r.kind == StatementKind::Insert || r.kind == StatementKind::Update ||
                             r.kind == StatementKind::Delete;
    if (r.kind == StatementKind::AlterTable) {
        // The table's triggers name its columns; they are made anew below.
        dropTriggers(r.table);
        try {
            run(r.sql, params);
        } catch (...) {
            refreshTriggers(r.table);
            throw;
        }
        refreshTriggers(r.table);
        return 0;
    }
    if (r.kind == StatementKind::Select) {
        select(r.sql, params);
        return 0;
    }
    const long changed = run(r.sql, params);
    if (r.kind == StatementKind::CreateTable)
        refreshTriggers(r.table);
    return changesRows ? changed : 0;
}

ResultSet SqliteEngine::query(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::Jet, target());
    return select(r.sql, params);
}

namespace {

// Whether readValue gives a column of this type as the stored text.
bool readsAsText(int type) {
    switch (type) {
    case adBoolean:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adInteger:
    case adBigInt:
    case adSingle:
    case adDouble:
    case adNumeric:
    case adCurrency:
    case adDate:
    case adEmpty:
        return false;
    default:
        return true;
    }
}

// Whether readValue gives a column of this type, stored as an integer, as a
// whole number whose text is its decimal digits.
bool readsAsWhole(int type) {
    switch (type) {
    case adSmallInt:
    case adUnsignedTinyInt:
    case adInteger:
    case adBigInt:
        return true;
    default:
        return false;
    }
}

bool isAscii(const char* p, int n) {
    // Eight bytes at a time: every text cell of a big read is checked.
    int k = 0;
    uint64_t high = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t word;
        std::memcpy(&word, p + k, sizeof word);
        high |= word;
    }
    for (; k < n; ++k)
        high |= static_cast<unsigned char>(p[k]);
    return (high & 0x8080808080808080ull) == 0;
}

} // namespace

// Reads a statement's rows one at a time; the first row is read at once so
// that the types of expression columns are known from it. Read as cells, the
// rows stay in the statement: the first row is still where the statement stands.
class SqliteEngine::Cursor : public RowCursor, public CellCursor {
public:
    // The rows count towards bound, when given.
    Cursor(sqlite3* db, SqliteHeapBudget* heap, const QString& sql, const Params& params,
           const TableDesc* table, TypedResultBound* bound)
        : m_st(db, sql, heap), m_bound(bound) {
        m_st.bind(params);
        sqlite3_stmt* st = m_st.get();
        const int n = sqlite3_column_count(st);
        m_columns.resize(static_cast<size_t>(n));
        m_types.assign(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            ColumnInfo& c = m_columns[size_t(i)];
            c.name = QString::fromUtf8(sqlite3_column_name(st, i));
            if (const char* t = sqlite3_column_table_name(st, i))
                c.baseTable = QString::fromUtf8(t);
            if (const char* o = sqlite3_column_origin_name(st, i))
                c.baseColumn = QString::fromUtf8(o);
            const ColumnType type = declaredType(sqlite3_column_decltype(st, i));
            if (type.kind == ColumnKind::Unknown)
                c.type = adEmpty; // settled by the first row
            else
                ColumnTypes::describe(type, &c);
            if (table) {
                const int k = table->indexOf(c.baseColumn.isEmpty() ? c.name : c.baseColumn);
                if (k >= 0)
                    c = table->columns[size_t(k)];
            }
            m_types[size_t(i)] = c.type;
        }
        m_pending = fetch(&m_first);
        for (int i = 0; i < n; ++i) {
            ColumnInfo& c = m_columns[size_t(i)];
            if (c.type != adEmpty)
                continue;
            c.type = adVarWChar;
            c.definedSize = 255;
            if (!m_pending)
                continue;
            switch (m_first[size_t(i)].kind()) {
            case Variant::Long:
                c.type = adInteger;
                c.definedSize = 4;
                c.precision = 10;
                break;
            case Variant::LongLong:
                c.type = adBigInt;
                c.definedSize = 8;
                c.precision = 19;
                break;
            case Variant::Double:
                c.type = adDouble;
                c.definedSize = 8;
                c.precision = 15;
                break;
            case Variant::Date:
                c.type = adDate;
                c.definedSize = 8;
                break;
            default:
                break;
            }
        }
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }

    bool next(std::vector<Variant>* row) override {
        if (m_pending) {
            m_pending = false;
            *row = std::move(m_first);
            return true;
        }
        return fetch(row);
    }

    bool next() override {
        if (m_pending) {
            m_pending = false;
            m_first.clear();
            return true;
        }
        if (m_done || !m_st.step()) {
            m_done = true;
            return false;
        }
        countRow();
        return true;
    }

    bool isNull(int column) const override {
        return sqlite3_column_type(m_st.get(), column) == SQLITE_NULL;
    }

    QByteArrayView utf8(int column) override {
        // The cell looked up once, not by every call on it: a big read asks
        // for every text of every row.
        sqlite3_value* cell = sqlite3_column_value(m_st.get(), column);
        const int storage = sqlite3_value_type(cell);
        if (storage == SQLITE_NULL)
            return {};
        if (storage == SQLITE_TEXT && readsAsText(m_types[size_t(column)])) {
            // Valid UTF-8 is the text a recordset reads; other bytes (and a
            // leading byte-order mark) go through the value, so that what is
            // shown matches that reading exactly.
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            const QByteArrayView bytes(p, sqlite3_value_bytes(cell));
            if (p && (isAscii(p, int(bytes.size())) ||
                      (!bytes.startsWith("\xEF\xBB\xBF") && bytes.isValidUtf8())))
                return bytes;
        }
        // Per column, so that a row's texts stand together.
        m_texts.resize(m_types.size());
        QByteArray& text = m_texts[size_t(column)];
        if (storage == SQLITE_INTEGER && readsAsWhole(m_types[size_t(column)])) {
            // A whole number's text is its digits: written into the column's
            // buffer, with no value made on the way.
            char digits[24];
            const auto end =
                std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(cell)).ptr;
            text.resize(end - digits);
            std::memcpy(text.data(), digits, size_t(end - digits));
            return text;
        }
        text = value(column).toString().toUtf8();
        return text;
    }

    Variant value(int column) override {
        return readValue(sqlite3_column_value(m_st.get(), column), m_types[size_t(column)]);
    }

    QDate day(int column) override {
        // A stored date is read where it lies; any other cell as its value.
        if (m_types[size_t(column)] == adDate) {
            sqlite3_value* cell = sqlite3_column_value(m_st.get(), column);
            const auto* p = sqlite3_value_type(cell) == SQLITE_TEXT
                                ? reinterpret_cast<const char*>(sqlite3_value_text(cell))
                                : nullptr;
            QDate d;
            QTime t;
            if (p && DateText::readCanonical(QByteArrayView(p, sqlite3_value_bytes(cell)), &d, &t))
                return d;
        }
        return CellCursor::day(column);
    }

    std::optional<int64_t> whole(int column) override {
        // As readValue reads it: a whole number only from a number column
        // or an expression, and only where the engine holds an integer.
        sqlite3_value* cell = sqlite3_column_value(m_st.get(), column);
        const int type = m_types[size_t(column)];
        if (sqlite3_value_type(cell) != SQLITE_INTEGER || (!readsAsWhole(type) && type != adEmpty))
            return std::nullopt;
        return sqlite3_value_int64(cell);
    }

private:
    bool fetch(std::vector<Variant>* row) {
        if (m_done || !m_st.step()) {
            m_done = true;
            return false;
        }
        countRow();
        const size_t n = m_types.size();
        row->resize(n);
        for (size_t i = 0; i < n; ++i)
            (*row)[i] = readValue(sqlite3_column_value(m_st.get(), int(i)), m_types[i]);
        return true;
    }

    // The row stood on, as the bound counts it: a text by its bytes as the
    // engine holds them, without making a value of it.
    void countRow() {
        if (!m_bound)
            return;
        sqlite3_stmt* st = m_st.get();
        const int n = sqlite3_column_count(st);
        qint64 bytes = 0;
        for (int i = 0; i < n; ++i) {
            const int storage = sqlite3_column_type(st, i);
            if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
                bytes += sqlite3_column_bytes(st, i);
            else if (storage != SQLITE_NULL)
                bytes += 8;
        }
        m_bound->count(n, bytes);
    }

    Statement m_st;
    TypedResultBound* m_bound;
    std::vector<ColumnInfo> m_columns;
    std::vector<int> m_types;
    std::vector<Variant> m_first;
    std::vector<QByteArray> m_texts;
    bool m_pending = false;
    bool m_done = false;
};

std::unique_ptr<RowCursor> SqliteEngine::openCursor(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::Jet, target());
    return std::make_unique<Cursor>(m_db, m_heap.get(), r.sql, params, nullptr, boundOfReads());
}

std::unique_ptr<CellCursor> SqliteEngine::openCells(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::Jet, target());
    return std::make_unique<Cursor>(m_db, m_heap.get(), r.sql, params, nullptr, boundOfReads());
}

void SqliteEngine::readPagesInOrder() {
    // Every page of the big cache is fresh memory the walk would fill once
    // and never read again: a page fault each, on the reading thread.
    run(QStringLiteral("PRAGMA cache_size=-%1").arg(kInOrderPageCacheKiB), {});
}

ResultSet SqliteEngine::select(const QString& sql, const Params& params, const TableDesc* table) {
    Cursor cursor(m_db, m_heap.get(), sql, params, table, boundOfReads());
    ResultSet result;
    std::vector<Variant> row;
    while (cursor.next(&row))
        result.rows.push_back(std::move(row));
    result.columns = cursor.columns();
    return result;
}

void SqliteEngine::begin() {
    run(QStringLiteral("BEGIN"), {});
}
void SqliteEngine::beginReadOnly() {
    run(QStringLiteral("PRAGMA query_only=1"), {});
    try {
        m_readRules = std::make_unique<SqliteReadRules>(m_db, m_readTables);
    } catch (...) {
        endReadOnly();
        throw;
    }
    // The same limit as the server's: the engine asks now and then, as the
    // statement runs, whether to go on, and so do the program's functions
    // inside a long call.
    m_stop.arm(std::chrono::seconds(m_timeout > 0 ? std::min(m_timeout, kTypedStatementSeconds)
                                                  : kTypedStatementSeconds));
    // A value may not grow past what the server's side allows either: the
    // engine's own functions stop there, and so do the program's.
    const int before = sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kTypedValueBytes);
    if (m_lengthOutsideReads == 0)
        m_lengthOutsideReads = before;
    m_heap->bound(kTypedHeapBytes);
    sqlite3_progress_handler(m_db, kProgressSteps, &SqliteEngine::pastDeadline, this);
    m_resultBound.reset();
}
TypedResultBound* SqliteEngine::boundOfReads() {
    return m_readRules ? &m_resultBound : nullptr;
}
int SqliteEngine::pastDeadline(void* engine) {
    return static_cast<const SqliteEngine*>(engine)->m_stop.due() ? 1 : 0;
}
void SqliteEngine::interrupt() noexcept {
    m_stop.cancel();
    sqlite3_interrupt(m_db);
}
void SqliteEngine::endReadOnly() noexcept {
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    m_stop.disarm();
    m_heap->unbound();
    if (m_lengthOutsideReads > 0)
        sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, std::exchange(m_lengthOutsideReads, 0));
    m_readRules.reset();
    try {
        run(QStringLiteral("PRAGMA query_only=0"), {});
    } catch (const AppError&) {
        noteSwallowed(lcAdo);
    }
}
void SqliteEngine::commit() {
    run(QStringLiteral("COMMIT"), {});
}
void SqliteEngine::rollback() {
    run(QStringLiteral("ROLLBACK"), {});
}
bool SqliteEngine::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

TableDesc SqliteEngine::describe(const QString& table) {
    TableDesc desc;
    Statement st(m_db,
                 QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"));
    st.bind({table});
    int keyCount = 0;
    while (st.step()) {
        ColumnInfo c;
        c.name = columnText(st.get(), 0);
        c.baseTable = table;
        c.baseColumn = c.name;
        const QByteArray decl = columnText(st.get(), 1).toUtf8();
        ColumnTypes::describe(declaredType(decl.constData()), &c);
        c.nullable = sqlite3_column_int(st.get(), 2) == 0;
        c.keyColumn = sqlite3_column_int(st.get(), 3) > 0;
        if (c.keyColumn)
            ++keyCount;
        c.autoIncrement = c.keyColumn && decl.trimmed().toUpper() == "INTEGER";
        desc.columns.push_back(c);
    }
    if (desc.columns.empty())
        raise(errTableNotFound,
              QStringLiteral("The database engine cannot find the input table or query '%1'.")
                  .arg(table));
    if (keyCount != 1)
        for (auto& c : desc.columns)
            c.autoIncrement = false;
    // The table's own spelling of its name.
    Statement name(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                        "('table','view') AND name = ? COLLATE NOCASE"));
    name.bind({table});
    desc.name = name.step() ? columnText(name.get(), 0) : table;
    return desc;
}

std::vector<Variant> SqliteEngine::insertRow(const TableDesc& table,
                                             const std::vector<int>& columns,
                                             const Params& values) {
    QString sql = QStringLiteral("INSERT INTO ") + quoted(table.name);
    if (columns.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (int c : columns) {
            names << quoted(table.columns[size_t(c)].name);
            marks << QStringLiteral("?");
        }
        sql += QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
               marks.join(u',') + u')';
    }
    run(sql, values);
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(m_db);
    ResultSet rs = select(QStringLiteral("SELECT * FROM ") + quoted(table.name) +
                              QStringLiteral(" WHERE rowid = ?"),
                          {Variant(int64_t(rowid))}, &table);
    if (rs.rows.empty())
        raise(errRowNotFound);
    return rs.rows.front();
}

namespace {

// "WHERE rowid = (the first row whose columns hold these values)": one row,
// even in a table without a key that holds the same row twice.
QString oneRowWhere(const TableDesc& table, const std::vector<int>& whereColumns) {
    QStringList conds;
    for (int c : whereColumns)
        conds << quoted(table.columns[size_t(c)].name) + QStringLiteral(" IS ?");
    return QStringLiteral(" WHERE rowid = (SELECT rowid FROM ") + quoted(table.name) +
           QStringLiteral(" WHERE ") +
           (conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND "))) +
           QStringLiteral(" LIMIT 1)");
}

} // namespace

long SqliteEngine::updateRow(const TableDesc& table, const std::vector<int>& setColumns,
                             const Params& values, const std::vector<int>& whereColumns,
                             const Params& whereValues) {
    if (setColumns.empty())
        return 1;
    QStringList sets;
    for (int c : setColumns)
        sets << quoted(table.columns[size_t(c)].name) + QStringLiteral("=?");
    Params all = values;
    all.insert(all.end(), whereValues.begin(), whereValues.end());
    return run(QStringLiteral("UPDATE ") + quoted(table.name) + QStringLiteral(" SET ") +
                   sets.join(u',') + oneRowWhere(table, whereColumns),
               all);
}

long SqliteEngine::deleteRow(const TableDesc& table, const std::vector<int>& whereColumns,
                             const Params& whereValues) {
    return run(QStringLiteral("DELETE FROM ") + quoted(table.name) +
                   oneRowWhere(table, whereColumns),
               whereValues);
}

void SqliteEngine::dropTriggers(const QString& table) {
    for (const char* prefix : {"tb_norm_i_", "tb_norm_u_"})
        run(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoted(QLatin1String(prefix) + table), {});
}

namespace {
int normalKind(const ColumnInfo& c);
} // namespace

// A file made before decimals were rounded gets the triggers that round
// them, and its stored decimals rounded, once. A file this connection cannot
// change now (read-only, busy) is tried again at the next opening.
void SqliteEngine::keepStoredForms() {
    {
        Statement version(m_db, QStringLiteral("PRAGMA user_version"));
        if (version.step() && sqlite3_column_int(version.get(), 0) >= kStoredFormsVersion)
            return;
    }
    try {
        run(QStringLiteral("BEGIN IMMEDIATE"), {});
        QStringList tables;
        {
            Statement st(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                              "AND name NOT LIKE 'sqlite%'"));
            while (st.step())
                tables << columnText(st.get(), 0);
        }
        for (const QString& table : tables) {
            QStringList rounds, conds;
            for (const ColumnInfo& c : describe(table).columns) {
                const int kind = normalKind(c);
                if (kind < 100)
                    continue;
                rounds << QStringLiteral("%1=jet_normalize(%1,%2)").arg(quoted(c.name)).arg(kind);
                conds << QStringLiteral("jet_needsnorm(%1,%2)").arg(quoted(c.name)).arg(kind);
            }
            if (rounds.isEmpty())
                continue;
            refreshTriggers(table);
            run(QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ") +
                    rounds.join(u',') + QStringLiteral(" WHERE ") +
                    conds.join(QStringLiteral(" OR ")),
                {});
        }
        run(QStringLiteral("PRAGMA user_version=%1").arg(kStoredFormsVersion), {});
        run(QStringLiteral("COMMIT"), {});
    } catch (const AppError&) {
        noteSwallowed(lcAdo);
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

namespace {

// How jet_normalize keeps a column: 1 yes/no, 2 date, 100 + scale a decimal
// (the server rounds those to their scale); 0 as written.
int normalKind(const ColumnInfo& c) {
    switch (c.type) {
    case adBoolean:
        return 1;
    case adDate:
        return 2;
    case adNumeric:
    case adCurrency:
        return c.scale >= 0 && c.scale <= 38 ? 100 + c.scale : 0;
    default:
        return 0;
    }
}

} // namespace

// Yes/no, date and decimal columns keep one stored form whatever a statement
// wrote into them: -1 for true, "YYYY-MM-DD HH:MM:SS" for dates, a decimal
// rounded to its scale.
void SqliteEngine::refreshTriggers(const QString& table) {
    dropTriggers(table);
    const TableDesc desc = describe(table);
    QStringList conds, sets, names;
    for (const ColumnInfo& c : desc.columns) {
        const int kind = normalKind(c);
        if (kind == 0)
            continue;
        const QString col = quoted(c.name);
        conds << QStringLiteral("jet_needsnorm(NEW.%1,%2)").arg(col).arg(kind);
        sets << QStringLiteral("%1=jet_normalize(%1,%2)").arg(col).arg(kind);
        names << col;
    }
    if (conds.isEmpty())
        return;
    const QString when = conds.join(QStringLiteral(" OR "));
    const QString body = QStringLiteral(" BEGIN UPDATE ") + quoted(desc.name) +
                         QStringLiteral(" SET ") + sets.join(u',') +
                         QStringLiteral(" WHERE rowid=NEW.rowid; END");
    run(QStringLiteral("CREATE TRIGGER ") + quoted(QStringLiteral("tb_norm_i_") + table) +
            QStringLiteral(" AFTER INSERT ON ") + quoted(desc.name) + QStringLiteral(" WHEN ") +
            when + body,
        {});
    run(QStringLiteral("CREATE TRIGGER ") + quoted(QStringLiteral("tb_norm_u_") + table) +
            QStringLiteral(" AFTER UPDATE OF ") + names.join(u',') + QStringLiteral(" ON ") +
            quoted(desc.name) + QStringLiteral(" WHEN ") + when + body,
        {});
}

namespace {

QString textLiteral(const QString& text) {
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace

TextIndexKind SqliteEngine::textIndexKind(const TextIndex& index) {
    Statement have(m_db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name=?"));
    have.bind({index.name});
    return have.step() ? TextIndexKind::Own : TextIndexKind::None;
}

// An external-content trigram table: it holds only the index, reads the texts
// from the table, and the table's triggers keep it in step with every writer.
bool SqliteEngine::ensureTextIndex(const TextIndex& index) {
    if (textIndexKind(index) != TextIndexKind::None)
        return true;
    const QString fts = quoted(index.name);
    const QString table = quoted(index.table);
    QStringList columns, added, removed;
    for (const QString& c : index.columns) {
        columns << quoted(c);
        added << QStringLiteral("NEW.") + quoted(c);
        removed << QStringLiteral("OLD.") + quoted(c);
    }
    const QString list = columns.join(u',');
    const QString add = QStringLiteral("INSERT INTO %1(rowid,%2) VALUES (NEW.%3,%4);")
                            .arg(fts, list, quoted(index.key), added.join(u','));
    const QString remove =
        QStringLiteral("INSERT INTO %1(%1,rowid,%2) VALUES ('delete',OLD.%3,%4);")
            .arg(fts, list, quoted(index.key), removed.join(u','));
    const QString trigger = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN %4 END");
    const QString name = QStringLiteral("tb_text_%1_") + index.table;
    const QStringList statements{
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content=%3, content_rowid=%4, "
                       "tokenize='trigram')")
            .arg(fts, list, textLiteral(index.table), textLiteral(index.key)),
        trigger.arg(quoted(name.arg(QLatin1Char('i'))), QStringLiteral("INSERT"), table, add),
        trigger.arg(quoted(name.arg(QLatin1Char('d'))), QStringLiteral("DELETE"), table, remove),
        trigger.arg(quoted(name.arg(QLatin1Char('u'))),
                    QStringLiteral("UPDATE OF ") + quoted(index.key) + u',' + list, table,
                    remove + u' ' + add),
        QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(fts),
    };
    const bool own = sqlite3_get_autocommit(m_db) != 0;
    try {
        if (own)
            run(QStringLiteral("BEGIN IMMEDIATE"), {});
        for (const QString& statement : statements)
            run(statement, {});
        if (own)
            run(QStringLiteral("COMMIT"), {});
        return true;
    } catch (const AppError& e) {
        if (own && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        qCWarning(lcAdo).noquote()
            << "no substring index" << index.name << "on" << index.table << ":" << e.Description();
        return false;
    }
}

ResultSet SqliteEngine::schema(int kind) {
    using namespace SchemaRowsets;
    std::vector<TableEntry> tables;
    {
        // A full-text table and the tables that hold its index are the
        // engine's, as its own tables are.
        Statement st(m_db, QStringLiteral("SELECT name, type, type IN ('shadow','virtual') FROM "
                                          "pragma_table_list WHERE schema='main' AND type IN "
                                          "('table','view','shadow','virtual') AND "
                                          "name <> 'sqlite_schema' ORDER BY name"));
        st.bind({});
        while (st.step()) {
            const QString name = columnText(st.get(), 0);
            const bool system =
                name.startsWith(QLatin1String("sqlite_")) || sqlite3_column_int(st.get(), 2) != 0;
            tables.push_back({name, system ? QStringLiteral("SYSTEM TABLE")
                                           : (columnText(st.get(), 1) == QLatin1String("view")
                                                  ? QStringLiteral("VIEW")
                                                  : QStringLiteral("TABLE"))});
        }
        tables.push_back({QStringLiteral("sqlite_master"), QStringLiteral("SYSTEM TABLE")});
    }
    switch (kind) {
    case adSchemaTables:
        return SchemaRowsets::tables(tables);
    case adSchemaColumns: {
        std::vector<ColumnEntry> cols;
        for (const auto& t : tables) {
            if (t.type == QLatin1String("SYSTEM TABLE"))
                continue;
            Statement st(m_db, QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?)"));
            st.bind({t.name});
            const TableDesc desc = describe(t.name);
            int ordinal = 0;
            while (st.step()) {
                ColumnEntry e{t.name, desc.columns[size_t(ordinal)], ordinal + 1,
                              sqlite3_column_type(st.get(), 1) != SQLITE_NULL,
                              columnText(st.get(), 1)};
                ++ordinal;
                cols.push_back(e);
            }
        }
        return SchemaRowsets::columns(cols);
    }
    case adSchemaIndexes:
    case adSchemaPrimaryKeys: {
        std::vector<IndexEntry> entries;
        for (const auto& t : tables) {
            if (t.type != QLatin1String("TABLE"))
                continue;
            // The key's own name stands in the table's statement.
            QString keyName = QStringLiteral("PrimaryKey");
            {
                Statement st(m_db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?"));
                st.bind({t.name});
                if (st.step()) {
                    const auto toks = tokenize(columnText(st.get(), 0), SqlDialect::TSql);
                    std::vector<const Token*> words;
                    for (const auto& tk : toks)
                        if (!tk.isBlank())
                            words.push_back(&tk);
                    for (size_t i = 0; i + 2 < words.size(); ++i)
                        if (words[i]->is("CONSTRAINT") && words[i + 2]->is("PRIMARY"))
                            keyName = words[i + 1]->value;
                }
            }
            const TableDesc desc = describe(t.name);
            Statement pk(
                m_db,
                QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk>0 ORDER BY pk"));
            pk.bind({t.name});
            while (pk.step())
                entries.push_back({t.name, keyName, true, true, sqlite3_column_int(pk.get(), 1),
                                   columnText(pk.get(), 0)});
            Statement il(
                m_db,
                QStringLiteral(
                    "SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name"));
            il.bind({t.name});
            while (il.step()) {
                if (columnText(il.get(), 2) == QLatin1String("pk"))
                    continue; // listed above
                const QString index = columnText(il.get(), 0);
                const bool unique = sqlite3_column_int(il.get(), 1) != 0;
                Statement ii(
                    m_db,
                    QStringLiteral("SELECT seqno, name FROM pragma_index_info(?) ORDER BY seqno"));
                ii.bind({index});
                while (ii.step())
                    entries.push_back({t.name, index, false, unique,
                                       sqlite3_column_int(ii.get(), 0) + 1,
                                       columnText(ii.get(), 1)});
            }
        }
        return kind == adSchemaIndexes ? SchemaRowsets::indexes(entries)
                                       : SchemaRowsets::primaryKeys(entries);
    }
    default:
        raise(
            errFeatureNotAvailable,
            QStringLiteral("Object or provider is not capable of performing requested operation."));
    }
}

} // namespace ado
