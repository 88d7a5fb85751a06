#include "PgEngine.h"

#include "AdoError.h"
#include "AdoLog.h"
#include "ColumnTypes.h"
#include "DateText.h"
#include "LockWaitLimit.h"
#include "PgDialectFunctions.h"
#include "PgTypedLimits.h"
#include "SchemaRowsets.h"
#include "SecretColumns.h"
#include "SqlRewriter.h"
#include "platform/core/SwallowedError.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace ado {

namespace {

// How a server failure reaches the program, by the server's error class
// (SQLSTATE): the first rule whose code starts the state wins.
struct ErrorRule {
    const char* state;
    long number;
};

constexpr std::array kErrorRules{
    ErrorRule{"42P01", errTableNotFound},    // undefined table
    ErrorRule{"42703", errMissingParameter}, // undefined column
    ErrorRule{"23", errIntegrity},           // integrity constraint violations
    ErrorRule{"28", errLoginFailed},         // invalid authorization
    ErrorRule{"3D000", errLoginFailed},      // the database named in the login is missing
    ErrorRule{"57014", errTimeout},          // statement timeout
    ErrorRule{"55P03", errLocked},           // lock wait ended
    ErrorRule{"40P01", errLocked},           // deadlock
    ErrorRule{"22001", errMultipleStep},     // value too long
    ErrorRule{"22P02", errCannotConvert},    // invalid text representation
    ErrorRule{"22007", errCannotConvert},    // invalid date
    ErrorRule{"42", errCommandSyntax},       // syntax errors and access rule violations
    ErrorRule{"", errGeneric},
};

[[noreturn]] void raiseState(const char* state, const QString& message) {
    const QByteArray s(state ? state : "");
    // The program's own limit speaks for itself: where the check ran in the
    // schema's functions says nothing to the user.
    if (s == "54000" && message.contains(QLatin1String(kTypedLimitWords)))
        raise(errMultipleStep,
              message.section(u'\n', 0, 0).section(QLatin1String("ERROR:"), -1).trimmed());
    for (const auto& rule : kErrorRules)
        if (s.startsWith(rule.state))
            raise(rule.number, message.trimmed());
    raise(errGeneric, message.trimmed());
}

class PgTarget : public SqlTarget {
public:
    // Names are kept in lower case: the server folds the unquoted ones so.
    QString quoteName(const QString& name) const override {
        return SqlTarget::quoteName(name.toLower());
    }
    QString exactText() const override {
        return QStringLiteral("(CAST(%1 AS text) COLLATE \"C\")");
    }
    QString function(const QString& upper) const override {
        // The file engine's names reach the database's own functions that
        // give the same results (PgDialectFunctions).
        static const std::array<std::pair<const char*, const char*>, 41> kMap{{
            {"UCASE", "upper"},          {"LCASE", "lower"},        {"LEN", "tb_len"},
            {"MID", "tb_mid"},           {"SUBSTRING", "tb_mid"},   {"LEFT", "tb_left"},
            {"RIGHT", "tb_right"},       {"ISNULL", "tb_isnull"},   {"NZ", "tb_nz"},
            {"IFNULL", "tb_nz"},         {"COALESCE", "tb_nz"},     {"SUBSTR", "tb_mid"},
            {"MOD", "tb_rem"},           {"POWER", "tb_pow"},       {"SQRT", "tb_sqrt"},
            {"NULLIF", "tb_nullif"},     {"AVG", "tb_avg"},         {"IIF", "tb_iif"},
            {"GETDATE", "tb_now"},       {"NOW", "tb_now"},         {"DATE", "tb_date"},
            {"TIME", "tb_time"},         {"YEAR", "tb_year"},       {"MONTH", "tb_month"},
            {"DAY", "tb_day"},           {"HOUR", "tb_hour"},       {"MINUTE", "tb_minute"},
            {"SECOND", "tb_second"},     {"CDATE", "tb_cdate"},     {"DATEVALUE", "tb_datevalue"},
            {"DATEDIFF", "tb_datediff"}, {"DATEADD", "tb_dateadd"}, {"CSTR", "tb_cstr"},
            {"CLNG", "tb_clng"},         {"CINT", "tb_clng"},       {"CDBL", "tb_cdbl"},
            {"CSNG", "tb_cdbl"},         {"VAL", "tb_val"},         {"INSTR", "tb_instr"},
            {"ROUND", "tb_round"},       {"REPLACE", "tb_replace"},
        }};
        for (const auto& [from, to] : kMap)
            if (upper == QLatin1String(from))
                return QString::fromLatin1(to);
        return QString();
    }
    // The program's functions take a value of any type, as the file's do: an
    // argument reaches the server's function through the conversion its place
    // needs (tb_str to a text, tb_dbl to a number, tb_todate to a date; the
    // file's mathematical functions take only a text that is a number).
    QString argument(const QString& upper, int index, int count) const override {
        static const std::array<std::pair<const char*, const char*>, 43> kKinds{{
            {"UCASE", "t"},      {"LCASE", "t"},   {"UPPER", "t"},       {"LOWER", "t"},
            {"LEN", "t"},        {"LENGTH", "t"},  {"TRIM", "t"},        {"LTRIM", "t"},
            {"RTRIM", "t"},      {"MID", "tnn"},   {"SUBSTRING", "tnn"}, {"SUBSTR", "tnn"},
            {"LEFT", "tn"},      {"RIGHT", "tn"},  {"REPLACE", "ttt"},   {"YEAR", "d"},
            {"MONTH", "d"},      {"DAY", "d"},     {"HOUR", "d"},        {"MINUTE", "d"},
            {"SECOND", "d"},     {"CDATE", "d"},   {"DATEVALUE", "d"},   {"DATEADD", "-nd"},
            {"DATEDIFF", "-dd"}, {"CLNG", "n"},    {"CINT", "n"},        {"CDBL", "n"},
            {"CSNG", "n"},       {"ROUND", "nn"},  {"INSTR", "tt"},      {"ABS", "n"},
            {"FLOOR", "n"},      {"CEILING", "n"}, {"CEIL", "n"},        {"SIGN", "n"},
            {"TRUNC", "n"},      {"SQRT", "n"},    {"POWER", "nn"},      {"MOD", "nn"},
            {"SUM", "n"},        {"AVG", "n"},     {"IIF", "b"},
        }};
        // Concat joins the texts of values of any type.
        if (upper == QLatin1String("CONCAT"))
            return QStringLiteral("tb_str(%1)");
        QLatin1String kinds;
        for (const auto& [name, k] : kKinds)
            if (upper == QLatin1String(name))
                kinds = QLatin1String(k);
        if (upper == QLatin1String("INSTR") && count == 3)
            kinds = QLatin1String("ntt");
        if (index >= kinds.size())
            return QString();
        switch (kinds[index].toLatin1()) {
        case 't':
            return QStringLiteral("tb_str(%1)");
        case 'n':
            return QStringLiteral("tb_dbl(%1)");
        case 'b':
            return QStringLiteral("tb_truth(%1)");
        case 'd':
            return QStringLiteral("tb_todate(%1)");
        default:
            return QString();
        }
    }
    QString asText() const override { return QStringLiteral("tb_cstr(%1)"); }
    // Each side comes as one of the types the database's operators and
    // functions take: tb_arg keeps a text, a date or a whole number and makes
    // a decimal a double, as the file holds it; tb_dbl makes it a number.
    // `+` is the server's, whose operators in the database's schema join
    // texts and add days to dates.
    QString binary(DialectOperator op) const override {
        switch (op) {
        case DialectOperator::Join:
            return QStringLiteral("tb_cat(tb_str(%1), tb_str(%2))");
        case DialectOperator::Add:
            return QStringLiteral("tb_arg(%1) + tb_arg(%2)");
        case DialectOperator::Sub:
            return QStringLiteral("tb_sub(tb_arg(%1), tb_arg(%2))");
        case DialectOperator::Mul:
            return QStringLiteral("tb_dbl(%1) * tb_dbl(%2)");
        case DialectOperator::Div:
            return QStringLiteral("tb_div(tb_dbl(%1), tb_dbl(%2))");
        case DialectOperator::IntDiv:
            return QStringLiteral("tb_idiv(tb_dbl(%1), tb_dbl(%2))");
        case DialectOperator::Mod:
            return QStringLiteral("tb_mod(tb_dbl(%1), tb_dbl(%2))");
        case DialectOperator::Rem:
            return QStringLiteral("tb_rem(tb_dbl(%1), tb_dbl(%2))");
        case DialectOperator::Pow:
            return QStringLiteral("tb_pow(tb_dbl(%1), tb_dbl(%2))");
        }
        return QString();
    }
    QString negate() const override { return QStringLiteral("tb_neg(%1)"); }
    QString dateOperand() const override { return QStringLiteral("CAST(%1 AS timestamp)"); }
    QString truth() const override { return QStringLiteral("tb_truth(%1)"); }
    QString truthValue() const override { return QStringLiteral("tb_dbl(%1)"); }
    // LIKE compares without regard to case, as on the file: a text column's
    // own type does; any other value is lowered with its pattern.
    QString likeName() const override { return QStringLiteral("tb_str(%1)"); }
    QString likeValue() const override { return QStringLiteral("tb_fold(tb_str(%1))"); }
    QString likePattern() const override { return QStringLiteral("tb_fold(%1)"); }
    // Coalesce takes values of any types two at a time (tb_nz).
    bool nestsArguments(const QString& upper) const override {
        return upper == QLatin1String("COALESCE");
    }
    QString columnType(const ColumnType& t) const override {
        switch (t.kind) {
        case ColumnKind::Text:
        case ColumnKind::LongText:
            return QStringLiteral("citext");
        case ColumnKind::Boolean:
        case ColumnKind::Byte:
        case ColumnKind::SmallInt:
            return QStringLiteral("smallint");
        case ColumnKind::Int:
        case ColumnKind::Counter:
            return QStringLiteral("integer");
        case ColumnKind::BigInt:
            return QStringLiteral("bigint");
        case ColumnKind::Single:
            return QStringLiteral("real");
        case ColumnKind::Double:
            return QStringLiteral("double precision");
        case ColumnKind::Decimal:
            return QStringLiteral("numeric(%1,%2)").arg(t.precision).arg(t.scale);
        case ColumnKind::Currency:
            return QStringLiteral("numeric(19,4)");
        case ColumnKind::DateTime:
            return QStringLiteral("timestamp(0)");
        case ColumnKind::Binary:
            return QStringLiteral("bytea");
        case ColumnKind::Guid:
            return QStringLiteral("uuid");
        case ColumnKind::Unknown:
            break;
        }
        return t.written;
    }
    QString identityKey(const QString&) const override {
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    }
    bool identityCarriesKey() const override { return false; }
    QString parameter(int number) const override { return QStringLiteral("$%1").arg(number); }
    // The server reads a backslash in a pattern as an escape unless told otherwise.
    QString likeEscape() const override { return QStringLiteral("ESCAPE ''"); }
    bool boundsDateDifferences() const override { return true; }
};

const PgTarget& target() {
    static const PgTarget t;
    return t;
}

QString quoted(const QString& name) {
    return target().quoteName(name);
}

// Values go to the server as texts.
struct TextParams {
    std::vector<QByteArray> data;
    std::vector<const char*> pointers;

    explicit TextParams(const Params& params) {
        data.reserve(params.size());
        for (const Variant& v : params) {
            switch (v.kind()) {
            case Variant::Empty:
            case Variant::Null:
                data.emplace_back();
                break;
            case Variant::Boolean:
                data.push_back(v.toBool() ? "-1" : "0");
                break;
            case Variant::Date: {
                const QDateTime dt = v.toDateTime();
                data.push_back(DateText::canonical(dt.date(), dt.time()).toUtf8());
                break;
            }
            case Variant::Double:
                // Every digit that tells the value apart: a decimal column
                // rounds it as the file engine does, not a text cut at 15.
                data.push_back(
                    QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1());
                break;
            case Variant::Object:
                raise(errCannotConvert, QStringLiteral("An object cannot be a statement's value."));
            default:
                data.push_back(v.toString().toUtf8());
            }
        }
        for (size_t i = 0; i < params.size(); ++i)
            pointers.push_back(params[i].isEmptyOrNull() ? nullptr : data[i].constData());
    }
};

Variant integerValue(qint64 v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return Variant(int32_t(v));
    return Variant(int64_t(v));
}

// A whole number as the server writes it, read straight from its digits
// (every cell of a list's key columns); any other text as QByteArray reads it.
template <typename T> T wholeNumber(const char* text, int len, const QByteArray& raw) {
    T n = 0;
    const auto [end, error] = std::from_chars(text, text + len, n);
    if (error == std::errc() && end == text + len)
        return n;
    if constexpr (sizeof(T) == sizeof(qint64))
        return raw.toLongLong();
    else
        return T(raw.toInt());
}

// A text an expression gives in the stored form of a date is a date, as it
// is on the file: the server's texts of dates and the file's dates read alike.
bool expressionDate(const ColumnInfo& column, QByteArrayView text, QDate* d, QTime* t) {
    return column.baseTable.isEmpty() && DateText::readCanonical(text, d, t);
}

Variant readValue(const char* text, int len, const ColumnInfo& column) {
    const QByteArray raw = QByteArray::fromRawData(text, len);
    switch (column.type) {
    case adBoolean:
        return Variant(raw == "t" || raw == "true" || (raw != "f" && raw.toDouble() != 0.0));
    case adSmallInt:
    case adUnsignedTinyInt:
        return Variant(int16_t(wholeNumber<int>(text, len, raw)));
    case adInteger:
    case adBigInt:
        return integerValue(wholeNumber<qint64>(text, len, raw));
    case adSingle:
    case adDouble:
    case adNumeric:
    case adCurrency:
        return Variant(raw.toDouble());
    case adDate: {
        QDate d;
        QTime t;
        const QString s = QString::fromLatin1(raw);
        if (DateText::parseStored(s, &d, &t))
            return Variant::date(d, t);
        return Variant(s);
    }
    default: {
        QDate d;
        QTime t;
        if (expressionDate(column, raw, &d, &t))
            return Variant::date(d, t);
        return Variant(QString::fromUtf8(text, len));
    }
    }
}

} // namespace

// A result that is cleared when it goes.
class PgEngine::Result {
public:
    explicit Result(PGresult* r) : m_r(r) {}
    ~Result() { PQclear(m_r); }
    Result(Result&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return m_r; }
    PGresult* release() { return std::exchange(m_r, nullptr); }
    int rows() const { return PQntuples(m_r); }
    QString text(int row, int col) const { return QString::fromUtf8(PQgetvalue(m_r, row, col)); }
    bool null(int row, int col) const { return PQgetisnull(m_r, row, col); }

private:
    PGresult* m_r;
};

namespace {
// The server's warnings and notices (a session ended by the administrator, a
// ROLLBACK with nothing open...) go to the log, not to the terminal.
void logServerNotice(void*, const char* message) {
    qCWarning(lcAdo).noquote() << "server says:"
                               << maskSecrets(QString::fromUtf8(message).trimmed());
}
// Statements users typed wait at most this long, whatever the connection's
// own time limit, and for a lock a shorter while.
constexpr qint64 kTypedStatementMs = qint64(kTypedStatementSeconds) * 1000;
constexpr qint64 kTypedLockWaitMs = 5000;
// What each sort or hash of theirs may hold in memory before it spills to
// disk, whatever an administrator set for the server.
constexpr int kTypedWorkMemKiB = 4096;

// Roles belong to the whole server, so the reader role carries the
// database's name, cut to the server's 63 bytes.
QString readerRoleOf(const QString& database) {
    const QString suffix = QStringLiteral("_reader");
    QString base = database;
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > 63)
        base.chop(base.size() > 1 && base.back().isLowSurrogate() ? 2 : 1);
    return base + suffix;
}

QString quotedRole(const QString& role) {
    return QLatin1Char('"') + QString(role).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

const QString kAddReaderLogin =
    QStringLiteral("An administrator adds it by running \"tallybook --install-server-database\" "
                   "again with a login that may create roles (see \"A shared database server\" "
                   "in the README).");

// A password nobody types: only the program reads it, from the database.
QByteArray newReaderSecret() {
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), int(sizeof words))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

namespace {

// A session of the server as the given login, with the program's settings;
// raises as PgEngine::open says.
PGconn* connectTo(const ConnectionParams& p, int timeoutSeconds) {
    if (p.server.trimmed().isEmpty())
        raise(errGeneric,
              QStringLiteral("please define server for sql connection in program options"));
    const QByteArray host = p.server.toUtf8(), port = p.port.toUtf8(), db = p.database.toUtf8(),
                     user = p.user.toUtf8(), password = p.password.toUtf8(),
                     timeout = QByteArray::number(15);
    // The session settings travel with the start-up packet: a SET each would
    // cost a round trip on every connection. Those of PGOPTIONS come first, so
    // the program's own win where both name one.
    QByteArray options = qgetenv("PGOPTIONS");
    // A date written with numbers only reads month first, as on the file.
    options += " -c client_min_messages=warning -c DateStyle=ISO,MDY"
               " -c standard_conforming_strings=on -c statement_timeout=" +
               QByteArray::number(qint64(timeoutSeconds) * 1000) +
               " -c lock_timeout=" + QByteArray::number(qint64(kLockWaitSeconds) * 1000);
    std::vector<const char*> keys{
        "host", "dbname", "connect_timeout", "client_encoding", "application_name", "options"};
    std::vector<const char*> values{host.constData(),    db.isEmpty() ? "postgres" : db.constData(),
                                    timeout.constData(), "UTF8",
                                    "tallybook",         options.constData()};
    if (!port.isEmpty()) {
        keys.push_back("port");
        values.push_back(port.constData());
    }
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        raise(errGeneric, QStringLiteral("Out of memory"));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        // Without a state code the words tell a refused login from a server out of reach.
        if (message.contains(QLatin1String("authentication failed")) ||
            message.contains(QLatin1String("does not exist")) ||
            message.contains(QLatin1String("no password supplied")) ||
            message.contains(QLatin1String("no pg_hba.conf entry")))
            raise(errLoginFailed, QStringLiteral("Login failed. ") + message);
        raise(errGeneric,
              QStringLiteral("The server does not exist or access is denied. ") + message);
    }
    PQsetNoticeProcessor(conn, logServerNotice, nullptr);
    return conn;
}

} // namespace

PgEngine::PgEngine(pg_conn* conn, int timeoutSeconds)
    : m_conn(conn), m_login(conn), m_loginCancel(PQgetCancel(conn)), m_cancel(m_loginCancel),
      m_startTimeout(timeoutSeconds), m_timeout(timeoutSeconds) {}

PgEngine::~PgEngine() {
    settle();
    use(m_login, m_loginCancel);
    dropReaderSession();
    PQfreeCancel(m_loginCancel);
    PQfinish(m_login);
}

void PgEngine::use(pg_conn* conn, pg_cancel* cancel) {
    const std::lock_guard lock(m_cancelLock);
    m_conn = conn;
    m_cancel = cancel;
}

void PgEngine::interrupt() noexcept {
    const std::lock_guard lock(m_cancelLock);
    char why[256];
    if (m_cancel && !PQcancel(m_cancel, why, int(sizeof why)))
        qCWarning(lcAdo).noquote() << "the statement could not be cancelled:" << why;
}

void PgEngine::dropReaderSession() noexcept {
    if (!m_readerSession)
        return;
    PQfreeCancel(m_readerCancel);
    PQfinish(m_readerSession);
    m_readerSession = nullptr;
    m_readerCancel = nullptr;
    m_readerReset = false;
}

void PgEngine::openReaderSession() {
    if (m_readerSession && std::exchange(m_readerReset, false)) {
        bool reset = true;
        while (PGresult* r = PQgetResult(m_readerSession)) {
            reset = reset && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        if (!reset)
            dropReaderSession();
    }
    if (m_readerSession && PQstatus(m_readerSession) == CONNECTION_OK)
        return;
    dropReaderSession();
    // Read by the program's login; the reader itself may not read it.
    const auto missing = [](const QString& why) {
        raise(errGeneric, QStringLiteral("This database has no reader login this login may use%1, "
                                         "so statements users type (list queries, reports) "
                                         "cannot run. ")
                                  .arg(why) +
                              kAddReaderLogin);
    };
    std::optional<Result> stored;
    try {
        if (run(QStringLiteral("SELECT to_regclass('tb_reader') IS NOT NULL"), {}).text(0, 0) ==
            QLatin1String("t"))
            stored.emplace(run(QStringLiteral("SELECT login, secret FROM tb_reader"), {}));
    } catch (const AppError& e) {
        // A cancel of the statement may come while the login reads the
        // reader's: it ended the statement, it says nothing of the login.
        if (e.Number() == errTimeout)
            throw;
        missing(QStringLiteral(" (") + e.Description() + QLatin1Char(')'));
    }
    if (!stored || stored->rows() == 0)
        missing(QString());
    ConnectionParams reader = m_place;
    reader.user = stored->text(0, 0);
    reader.password = stored->text(0, 1);
    try {
        m_readerSession = connectTo(reader, m_timeout);
    } catch (const AppError& e) {
        raise(errGeneric, QStringLiteral("The database's reader login %1 cannot log in (%2). %3")
                              .arg(reader.user, e.Description(), kAddReaderLogin));
    }
    m_readerCancel = PQgetCancel(m_readerSession);
}

QByteArray PgEngine::keyFor(const ConnectionParams& p) {
    // The password only as a digest: the key lives as long as the session.
    const QByteArray secret =
        QCryptographicHash::hash(p.password.toUtf8(), QCryptographicHash::Sha256);
    QByteArray key;
    for (const QByteArray& part : {p.server.toUtf8(), p.port.toUtf8(), p.database.toUtf8(),
                                   p.user.toUtf8(), secret, qgetenv("PGOPTIONS")})
        key += QByteArray::number(part.size()) + ':' + part;
    return key;
}

std::unique_ptr<PgEngine> PgEngine::open(const ConnectionParams& p, int timeoutSeconds) {
    QElapsedTimer clock;
    clock.start();
    PGconn* conn = connectTo(p, timeoutSeconds);
    const qint64 connected = clock.elapsed();
    std::unique_ptr<PgEngine> engine(new PgEngine(conn, timeoutSeconds));
    engine->m_reader = readerRoleOf(p.database.isEmpty() ? QStringLiteral("postgres") : p.database);
    // The reader logs in with its own password, read from the database.
    engine->m_place = p;
    engine->m_place.user.clear();
    engine->m_place.password.clear();
    engine->prepareDatabase();
    engine->m_key = keyFor(p);
    qCDebug(lcAdoPool).noquote() << "new session:" << connected << "ms to connect,"
                                 << clock.elapsed() - connected << "ms of checks";
    return engine;
}

namespace {

// One query asks everything a connection checks: each costs a round trip.
const char* const kCheckSql =
    "SELECT to_regclass('tb_names') IS NOT NULL, "
    "to_regprocedure('tb_datediff(text,timestamp,timestamp)') IS NOT NULL AND "
    "to_regprocedure('tb_join(text,text)') IS NOT NULL, "
    "(SELECT oid FROM pg_type WHERE typname='citext'), "
    "(SELECT bool_and(proparallel = 's') FROM pg_proc WHERE oid IN "
    "(to_regprocedure('tb_datediff(text,timestamp,timestamp)'), "
    "to_regprocedure('tb_now()')))";

} // namespace

// What every database of the program holds besides its tables: texts that
// compare without regard to case, the names as the program wrote them, and
// the functions of its SQL.
void PgEngine::prepareDatabase() {
    applyChecks(run(QString::fromLatin1(kCheckSql), {}));
}

// Sets the session up from the answer to kCheckSql.
void PgEngine::applyChecks(const Result& have) {
    if (have.text(0, 0) != QLatin1String("t") || have.text(0, 1) != QLatin1String("t") ||
        have.null(0, 2)) {
        const char* setup[] = {
            "CREATE EXTENSION IF NOT EXISTS citext",
            "CREATE TABLE IF NOT EXISTS tb_names (tbl text NOT NULL, col text NOT NULL, name text "
            "NOT NULL, size integer, prec integer, scale integer, kind integer, PRIMARY KEY (tbl, "
            "col))",
            "CREATE OR REPLACE FUNCTION tb_now() RETURNS timestamp LANGUAGE sql STABLE PARALLEL "
            "SAFE AS "
            "$$ SELECT localtimestamp(0) $$",
            // Yes/no columns keep true as -1 whatever a statement wrote.
            "CREATE OR REPLACE FUNCTION tb_norm_truth() RETURNS trigger LANGUAGE plpgsql AS $$ "
            "DECLARE j jsonb := to_jsonb(NEW); c text; BEGIN FOREACH c IN ARRAY TG_ARGV LOOP "
            "IF (j->>c) IS NOT NULL AND (j->>c)::numeric NOT IN (0, -1) THEN "
            "j := jsonb_set(j, ARRAY[c], '-1'::jsonb); END IF; END LOOP; "
            "NEW := jsonb_populate_record(NEW, j); RETURN NEW; END $$",
        };
        // Two programs meeting a fresh database at once must not both create
        // the same objects: the setup runs under one advisory lock.
        QStringList statements;
        for (const char* sql : setup)
            statements << QString::fromUtf8(sql);
        runUnderSetupLock(statements + pgDialectFunctions() + pgTypedLimitFunctions());
        // The set-up above made the helpers with their marking.
        return;
    }
    if (have.text(0, 3) != QLatin1String("t"))
        markHelperFunctions();
}

// Databases prepared before the helpers were marked safe for parallel plans
// get the marking from their owner; another login leaves them as they are,
// which only costs speed.
void PgEngine::markHelperFunctions() {
    try {
        run(QStringLiteral("ALTER FUNCTION tb_datediff(text,timestamp,timestamp) PARALLEL SAFE"),
            {});
        run(QStringLiteral("ALTER FUNCTION tb_now() PARALLEL SAFE"), {});
    } catch (const AppError&) {
        noteSwallowed(lcAdo);
    }
}

bool PgEngine::park() noexcept {
    settle();
    if (PQstatus(m_conn) != CONNECTION_OK)
        return false;
    try {
        if (inTransaction())
            run(QStringLiteral("ROLLBACK"), {});
    } catch (const AppError&) {
        noteSwallowed(lcAdoPool);
        return false;
    }
    // The reader's session only ever held transactions that were rolled
    // back; it is reset too, answered by its next use, or dropped when
    // that fails.
    if (m_readerSession) {
        m_readerReset = PQsendQuery(m_readerSession, "DISCARD ALL");
        if (!m_readerReset)
            dropReaderSession();
    }
    m_timeout = m_startTimeout;
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return false;
    // Temporary tables, settings, prepared statements, advisory locks,
    // listeners: nothing of this connection's reaches the next. The reset
    // and the next take's checks are sent now and answered while the
    // session idles, so that neither costs the next read a round trip.
    // The substring index the session looked up, if any, is looked up again
    // with them: a search that takes the session next asks for it first. Its
    // answer is the login's, so it is asked in the login's session alone.
    m_textIndexKnown.reset();
    QByteArray lookup;
    std::optional<TextParams> lookupValues;
    if (m_textIndexAsked && m_conn == m_login) {
        auto [sql, params] = textIndexQuery(*m_textIndexAsked);
        lookup = sql.toUtf8();
        lookupValues.emplace(params);
    }
    if (PQenterPipelineMode(m_conn) &&
        PQsendQueryParams(m_conn, "DISCARD ALL", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        PQsendQueryParams(m_conn, kCheckSql, 0, nullptr, nullptr, nullptr, nullptr, 0) &&
        (!lookupValues ||
         PQsendQueryParams(m_conn, lookup.constData(), int(lookupValues->pointers.size()), nullptr,
                           lookupValues->pointers.data(), nullptr, nullptr, 0)) &&
        PQpipelineSync(m_conn) && PQflush(m_conn) == 0) {
        m_parkedChecks = true;
        m_textIndexParked = lookupValues.has_value();
        return true;
    }
    qCDebug(lcAdoPool).noquote() << "a session could not be parked:"
                                 << QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    return false;
}

// The answers to what park sent, in order; null when one is not as it
// should be.
PgEngine::Result PgEngine::parkedAnswers() {
    const auto next = [this] { return Result(PQgetResult(m_conn)); };
    const auto status = [](const Result& r) {
        return r.get() ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    };
    Result discard = next();
    const bool discarded = status(discard) == PGRES_COMMAND_OK && !next().get();
    Result checks = next();
    const bool checked = status(checks) == PGRES_TUPLES_OK && !next().get();
    // A look-up that failed only leaves the next search to ask again.
    if (std::exchange(m_textIndexParked, false)) {
        const Result lookup = next();
        const bool ended = lookup.get() && !next().get();
        if (ended && status(lookup) == PGRES_TUPLES_OK && PQntuples(lookup.get()) == 1)
            m_textIndexKnown = textIndexFound(lookup);
    }
    const bool synced = status(next()) == PGRES_PIPELINE_SYNC;
    if (!discarded || !checked || !synced || !PQexitPipelineMode(m_conn))
        return Result(nullptr);
    return checks;
}

bool PgEngine::resume(int timeoutSeconds) noexcept {
    // Another program may have changed tables while the session was idle.
    m_columns.clear();
    try {
        if (m_parkedChecks) {
            m_parkedChecks = false;
            const Result checks = parkedAnswers();
            // Reads what came while the session idled: a session the server
            // ended meanwhile is told apart here.
            if (!checks.get() || !PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
                return false;
            applyChecks(checks);
        } else {
            prepareDatabase();
        }
        if (timeoutSeconds != m_startTimeout)
            setTimeout(timeoutSeconds);
    } catch (const AppError&) {
        noteSwallowed(lcAdoPool);
        return false;
    }
    return true;
}

void PgEngine::setTimeout(int seconds) {
    run(QStringLiteral("SET statement_timeout TO %1").arg(qint64(seconds) * 1000), {});
    m_timeout = seconds;
}

PgEngine::Result PgEngine::run(const QString& sql, const Params& params) {
    settle();
    const QByteArray text = sql.toUtf8();
    // Always the extended protocol: the server then runs one statement per
    // call and refuses a text that holds a second one.
    TextParams tp(params);
    return checked(PQexecParams(m_conn, text.constData(), int(params.size()), nullptr,
                                tp.pointers.data(), nullptr, nullptr, 0));
}

PgEngine::Result PgEngine::checked(PGresult* r) const {
    Result result(r);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return result;
    if (!r)
        raise(errGeneric, QString::fromUtf8(PQerrorMessage(m_conn)));
    raiseState(PQresultErrorField(r, PG_DIAG_SQLSTATE), QString::fromUtf8(PQresultErrorMessage(r)));
}

void PgEngine::remember(const QString& table, const QString& column, const QString& name, int size,
                        int kind) {
    run(QStringLiteral(
            "INSERT INTO tb_names (tbl, col, name, size, kind) VALUES ($1,$2,$3,$4,$5) "
            "ON CONFLICT (tbl, col) DO UPDATE SET name=EXCLUDED.name, size=EXCLUDED.size, "
            "kind=EXCLUDED.kind"),
        {table.toLower(), column.toLower(), name, int32_t(size), int32_t(kind)});
}

void PgEngine::refreshTriggers(const QString& table) {
    const QString t = table.toLower();
    run(QStringLiteral("DROP TRIGGER IF EXISTS tb_norm ON ") + quoted(t), {});
    Result cols =
        run(QStringLiteral("SELECT quote_literal(col) FROM tb_names WHERE tbl=$1 AND kind=$2 "
                           "AND col<>'' "
                           "AND EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid=to_regclass($1) "
                           "AND attname=col AND NOT attisdropped)"),
            {t, int32_t(ColumnKind::Boolean)});
    // Names come back as literals, their quotes doubled.
    QStringList args;
    for (int i = 0; i < cols.rows(); ++i)
        args << cols.text(i, 0);
    if (args.isEmpty())
        return;
    run(QStringLiteral("CREATE TRIGGER tb_norm BEFORE INSERT OR UPDATE ON ") + quoted(t) +
            QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION tb_norm_truth(") + args.join(u',') +
            u')',
        {});
}

QString PgEngine::rewritten(const QString& sql) {
    return rewriteSql(sql, SqlDialect::TSql, target()).sql;
}

long PgEngine::execute(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::TSql, target());
    Result result = run(r.sql, params);
    // Tables, views and indexes share one name space on the server; each
    // keeps the spelling the program gave it.
    for (const QString& index : r.indexes)
        remember(index, QString(), index, 0, 0);
    switch (r.kind) {
    case StatementKind::CreateTable:
        remember(r.table, QString(), r.table, 0, 0);
        [[fallthrough]];
    case StatementKind::AlterTable:
        for (const auto& [name, type] : r.columns)
            remember(r.table, name, name, type.size, int(type.kind));
        for (const QString& dropped : r.droppedColumns)
            run(QStringLiteral("DELETE FROM tb_names WHERE tbl=$1 AND col=$2"),
                {r.table.toLower(), dropped.toLower()});
        m_columns.clear();
        refreshTriggers(r.table);
        hideSecretColumns(r.table);
        return 0;
    case StatementKind::CreateView:
        remember(r.table, QString(), r.table, 0, 0);
        return 0;
    case StatementKind::DropTable:
        // The table's indexes went with it.
        run(QStringLiteral("DELETE FROM tb_names WHERE tbl=$1 OR (col='' AND "
                           "to_regclass(quote_ident(tbl)) IS NULL)"),
            {r.table.toLower()});
        m_columns.clear();
        return 0;
    case StatementKind::Insert:
    case StatementKind::Update:
    case StatementKind::Delete:
        return QByteArray(PQcmdTuples(result.get())).toLong();
    default:
        return 0;
    }
}

namespace {

// Statements sent before their answers are read: few enough that the
// answers fit in the server's output buffer, which it then never waits to
// send while the program is still sending.
constexpr size_t kSentTogether = 256;

// Statement texts whose tables a session remembers.
constexpr qsizetype kTextsGuessed = 512;

// Statements sent together; however that ends, the connection leaves it
// ready for the next statement.
class Pipeline {
public:
    explicit Pipeline(PGconn* conn) : m_conn(conn) {
        if (!PQenterPipelineMode(conn))
            fail();
    }
    ~Pipeline() {
        if (!m_synced)
            PQpipelineSync(m_conn);
        // The answers not read are read and dropped.
        for (int idle = 0; !PQexitPipelineMode(m_conn) && idle < 3;) {
            PGresult* r = PQgetResult(m_conn);
            idle = r ? 0 : idle + 1;
            PQclear(r);
            if (PQstatus(m_conn) != CONNECTION_OK)
                break;
        }
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    void send(const Params& params) {
        const TextParams tp(params);
        if (!PQsendQueryPrepared(m_conn, "", int(params.size()), tp.pointers.data(), nullptr,
                                 nullptr, 0))
            fail();
    }
    void sync() {
        if (!PQpipelineSync(m_conn))
            fail();
        m_synced = true;
    }
    [[noreturn]] void fail() const {
        raise(errGeneric, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }

private:
    PGconn* m_conn;
    bool m_synced = false;
};

} // namespace

long PgEngine::executeEach(const QString& sql, const std::vector<Params>& rows) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::TSql, target());
    // Statements that change the schema keep the bookkeeping execute does
    // after each.
    if (rows.size() < 2 || (r.kind != StatementKind::Insert && r.kind != StatementKind::Update &&
                            r.kind != StatementKind::Delete))
        return Engine::executeEach(sql, rows);
    // Every run has as many values as the first (the connection saw to it).
    const size_t count = rows.front().size();
    settle();
    const QByteArray text = r.sql.toUtf8();
    checked(PQprepare(m_conn, "", text.constData(), int(count), nullptr));
    long changed = 0;
    for (size_t begin = 0; begin < rows.size(); begin += kSentTogether) {
        const size_t end = std::min(rows.size(), begin + kSentTogether);
        Pipeline pipeline(m_conn);
        for (size_t i = begin; i < end; ++i)
            pipeline.send(rows[i]);
        pipeline.sync();
        // Each statement's answer and the end of it; after a failure the
        // server skips the rest.
        for (size_t i = begin; i < end; ++i) {
            const Result one(PQgetResult(m_conn));
            if (!one.get())
                pipeline.fail();
            while (PGresult* more = PQgetResult(m_conn))
                PQclear(more);
            switch (PQresultStatus(one.get())) {
            case PGRES_COMMAND_OK:
                changed += QByteArray(PQcmdTuples(one.get())).toLong();
                break;
            case PGRES_PIPELINE_ABORTED:
                break;
            default:
                raiseState(PQresultErrorField(one.get(), PG_DIAG_SQLSTATE),
                           QString::fromUtf8(PQresultErrorMessage(one.get())));
            }
        }
    }
    return changed;
}

const std::map<int, PgEngine::NameInfo>& PgEngine::columnsOf(unsigned oid) {
    auto it = m_columns.find(oid);
    if (it != m_columns.end())
        return it.value();
    learnColumnsOf({oid});
    return m_columns.find(oid).value();
}

namespace {

// The columns of tables with the names, sizes and kinds the program
// declared: those of the tables in $1, or of the table named $1.
const QByteArray kColumnsOf = "SELECT a.attrelid, a.attnum, coalesce(n.name, a.attname), "
                              "coalesce(n.size, 0), coalesce(n.kind, 0), "
                              "coalesce(t.name, c.relname), a.attnotnull, a.attidentity <> '' "
                              "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                              "LEFT JOIN tb_names n ON n.tbl = c.relname AND n.col = a.attname "
                              "LEFT JOIN tb_names t ON t.tbl = c.relname AND t.col = '' "
                              "WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attrelid ";
const QByteArray kColumnsSql = kColumnsOf + "= ANY($1::oid[])";
const QByteArray kColumnsOfTableSql = kColumnsOf + "= to_regclass($1)";
// Those of every table and view of the database's own schema.
const QByteArray kColumnsOfAllSql =
    kColumnsOf + "IN (SELECT oid FROM pg_class WHERE relnamespace = 'public'::regnamespace "
                 "AND relkind IN ('r', 'v', 'm', 'p', 'f'))";
// A read shown as its rows come wants its first row soon. With the server's
// stock cost of a page read out of order, a folder's links in key order were
// planned as a scan of the whole folder and a sort, often on disk, before the
// first row; the index of folder and key gives them in order at once. Lowered
// for the read's own transaction, and never raised where the server's own
// setting is lower.
const QByteArray kRowsAsTheyComeSql =
    "SELECT set_config('random_page_cost', "
    "least(current_setting('random_page_cost')::float8, 1.1)::text, true)";
// A page shown as it comes is read by the session's own process: workers
// take longer to start, and to hand their rows over, than a page takes to
// read (a search's first page planned over a bitmap of many rows came in
// twice the time). A read of all the rows keeps them.
const QByteArray kPageAsItComesSql =
    kRowsAsTheyComeSql + ", set_config('max_parallel_workers_per_gather', '0', true)";

} // namespace

QStringList PgEngine::notLearnt(const std::vector<unsigned>& oids) const {
    QStringList asked;
    for (const unsigned oid : oids)
        if (!m_columns.contains(oid) && !asked.contains(QString::number(oid)))
            asked << QString::number(oid);
    return asked;
}

void PgEngine::learnColumnsOf(const std::vector<unsigned>& oids) {
    const QStringList asked = notLearnt(oids);
    if (asked.isEmpty())
        return;
    // One round trip for the tables of a join: each costs one and a plan.
    keepColumns(run(QString::fromLatin1(kColumnsSql), {Variant(u'{' + asked.join(u',') + u'}')}),
                asked);
}

void PgEngine::keepColumns(const Result& r, const QStringList& asked) {
    for (const QString& oid : asked)
        m_columns.insert(oid.toUInt(), {});
    for (int i = 0; i < r.rows(); ++i) {
        std::map<int, NameInfo>& cols = m_columns[r.text(i, 0).toUInt()];
        cols[r.text(i, 1).toInt()] =
            NameInfo{r.text(i, 2), r.text(i, 3).toInt(), r.text(i, 4).toInt(),
                     r.text(i, 6) == QLatin1String("t"), r.text(i, 7) == QLatin1String("t")};
        // The table's own name rides along under attnum 0.
        cols[0] = NameInfo{r.text(i, 5), 0, 0};
    }
}

namespace {

// A column's description from the server's type, or from what the program declared.
void describeColumn(PGresult* r, int i, const PgEngine::NameInfo* declared, ColumnInfo* c) {
    if (declared && declared->kind != 0) {
        ColumnType t;
        t.kind = ColumnKind(declared->kind);
        t.size = declared->size;
        const int mod = PQfmod(r, i);
        if (t.kind == ColumnKind::Decimal && mod >= 4) {
            t.precision = (mod - 4) >> 16;
            t.scale = (mod - 4) & 0xffff;
        }
        ColumnTypes::describe(t, c);
        return;
    }
    const unsigned oid = PQftype(r, i);
    ColumnType t;
    switch (oid) {
    case 16:
        t.kind = ColumnKind::Boolean;
        break;
    case 20:
        t.kind = ColumnKind::BigInt;
        break;
    case 21:
        t.kind = ColumnKind::SmallInt;
        break;
    case 23:
        t.kind = ColumnKind::Int;
        break;
    case 700:
        t.kind = ColumnKind::Single;
        break;
    case 701:
        t.kind = ColumnKind::Double;
        break;
    case 1700: {
        t.kind = ColumnKind::Decimal;
        const int mod = PQfmod(r, i);
        t.precision = mod >= 4 ? (mod - 4) >> 16 : 18;
        t.scale = mod >= 4 ? (mod - 4) & 0xffff : 0;
        break;
    }
    case 1082:
    case 1114:
    case 1184:
        t.kind = ColumnKind::DateTime;
        break;
    case 1043:
        t.kind = ColumnKind::Text;
        t.size = PQfmod(r, i) > 4 ? PQfmod(r, i) - 4 : 255;
        break;
    default:
        t.kind = ColumnKind::Text;
        t.size = 255;
    }
    ColumnTypes::describe(t, c);
}

} // namespace

std::vector<ColumnInfo> PgEngine::describeFields(const Result& r) {
    const int n = PQnfields(r.get());
    std::vector<ColumnInfo> columns(static_cast<size_t>(n));
    std::vector<unsigned> tables;
    for (int i = 0; i < n; ++i)
        if (PQftable(r.get(), i) != InvalidOid)
            tables.push_back(PQftable(r.get(), i));
    learnColumnsOf(tables);
    for (int i = 0; i < n; ++i) {
        ColumnInfo& c = columns[size_t(i)];
        c.name = QString::fromUtf8(PQfname(r.get(), i));
        const NameInfo* declared = nullptr;
        const unsigned table = PQftable(r.get(), i);
        if (table != InvalidOid) {
            const auto& cols = columnsOf(table);
            auto it = cols.find(PQftablecol(r.get(), i));
            if (it != cols.end()) {
                declared = &it->second;
                if (c.name == it->second.name.toLower())
                    c.name = it->second.name;
                c.baseColumn = it->second.name;
                auto t = cols.find(0);
                c.baseTable = t != cols.end() ? t->second.name : QString();
            }
        }
        describeColumn(r.get(), i, declared, &c);
        if (declared) {
            c.nullable = !declared->notNull;
            c.autoIncrement = declared->identity;
        }
    }
    return columns;
}

namespace {

void readRow(PGresult* r, int row, const std::vector<ColumnInfo>& columns,
             std::vector<Variant>* values) {
    values->resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = int(i);
        (*values)[i] = PQgetisnull(r, row, c)
                           ? Variant::null()
                           : readValue(PQgetvalue(r, row, c), PQgetlength(r, row, c), columns[i]);
    }
}

// The server folds the names given after AS; the program looks them up as it wrote them.
void restoreAliases(const RewrittenSql& r, std::vector<ColumnInfo>* columns) {
    for (ColumnInfo& c : *columns)
        for (const QString& alias : r.aliases)
            if (alias.toLower() == c.name)
                c.name = alias;
}

} // namespace

namespace {

// The rows of a finished read handed out one by one.
class ListCursor : public RowCursor {
public:
    explicit ListCursor(ResultSet rs) : m_rs(std::move(rs)) {}
    const std::vector<ColumnInfo>& columns() const override { return m_rs.columns; }
    bool next(std::vector<Variant>* row) override {
        if (m_next >= m_rs.rows.size())
            return false;
        *row = std::move(m_rs.rows[m_next++]);
        return true;
    }

private:
    ResultSet m_rs;
    size_t m_next = 0;
};

} // namespace

// The rows of a query as the server sends them, one result per row, so that
// the first are out long before the last are read. Meanwhile the connection
// can run nothing else: any other use of the engine first reads the rest into
// the cursor (settle), and the walk goes on from there.
class PgEngine::Stream : public RowCursor {
public:
    // Made while the rows come in the pipeline; inTransaction as it was
    // before the read went out. The rows of a statement of a user's count
    // towards its result's bound.
    Stream(PgEngine* engine, std::vector<ColumnInfo> columns, bool inTransaction,
           std::unique_ptr<Pipeline> pipeline)
        : m_engine(engine), m_pipeline(std::move(pipeline)), m_columns(std::move(columns)),
          m_inTransaction(inTransaction),
          m_timeoutMs(engine->m_readOnlyLimitMs > 0 ? engine->m_readOnlyLimitMs
                                                    : qint64(engine->m_timeout) * 1000),
          m_bound(engine->m_readOnlyLimitMs > 0 ? &engine->m_resultBound : nullptr) {
        m_clock.start();
        m_engine->m_stream = this;
    }
    ~Stream() override { abandon(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    std::vector<ColumnInfo>& namedColumns() { return m_columns; }
    bool inTransaction() const { return m_inTransaction; }

    bool next(std::vector<Variant>* row) override {
        if (!step())
            return false;
        if (m_result)
            readRow(m_result.get(), m_row, m_columns, row);
        else
            *row = std::move(m_held[m_next - 1]);
        return true;
    }

    // Stands on the next row without making its values; false after the
    // last. The row is in the server's result until the next step, or among
    // those read ahead.
    bool step() {
        // A slow walk would otherwise meet the statement timeout, which runs
        // as long as the server is sending.
        if (m_engine && m_timeoutMs > 0 && m_clock.elapsed() > m_timeoutMs / 2)
            readRest();
        if (m_result && ++m_row < PQntuples(m_result.get()))
            return true;
        m_result.reset();
        if (PGresult* r = receive()) {
            m_result.reset(r);
            m_row = 0;
            return true;
        }
        if (m_next < m_held.size()) {
            ++m_next;
            return true;
        }
        m_held.clear();
        m_next = 0;
        if (m_failure) {
            const AppError failure = std::move(*m_failure);
            m_failure.reset();
            throw failure;
        }
        return false;
    }
    bool isNull(int column) const {
        return m_result ? PQgetisnull(m_result.get(), m_row, column)
                        : m_held[m_next - 1][size_t(column)].isNull();
    }
    // The cell's bytes as the server sent them, where they are the text of
    // its value; none for a row read ahead or a value written otherwise.
    std::optional<QByteArrayView> text(int column) const {
        if (!m_result || !sameText(m_columns[size_t(column)].type))
            return std::nullopt;
        const QByteArrayView bytes(PQgetvalue(m_result.get(), m_row, column),
                                   PQgetlength(m_result.get(), m_row, column));
        QDate d;
        QTime t;
        if (expressionDate(m_columns[size_t(column)], bytes, &d, &t))
            return std::nullopt;
        return bytes;
    }
    // The day of a date cell read where it lies when the server wrote it in
    // the usual form; invalid for any other cell.
    QDate day(int column) const {
        if (m_result && m_columns[size_t(column)].type == adDate &&
            !PQgetisnull(m_result.get(), m_row, column)) {
            QDate d;
            QTime t;
            if (DateText::readCanonical(QByteArrayView(PQgetvalue(m_result.get(), m_row, column),
                                                       PQgetlength(m_result.get(), m_row, column)),
                                        &d, &t))
                return d;
        }
        const Variant v = value(column);
        return v.kind() == Variant::Date ? v.toDateTime().date() : QDate();
    }
    Variant value(int column) const {
        if (!m_result)
            return m_held[m_next - 1][size_t(column)];
        return PQgetisnull(m_result.get(), m_row, column)
                   ? Variant::null()
                   : readValue(PQgetvalue(m_result.get(), m_row, column),
                               PQgetlength(m_result.get(), m_row, column),
                               m_columns[size_t(column)]);
    }

    // Reads every row left into the cursor; a failure among them is raised
    // where the walk meets it. The row stood on stays where it is.
    void readRest() noexcept {
        try {
            while (PGresult* r = receive()) {
                const Result rows(r);
                for (int i = 0; i < rows.rows(); ++i)
                    readRow(r, i, m_columns, &m_held.emplace_back());
            }
        } catch (const AppError& e) {
            m_failure = e;
        }
    }

    // Reads every row left as the server's results, to be handed out once
    // the columns are known; a failure among them is raised here.
    void holdRest() {
        while (m_engine)
            if (PGresult* r = receive())
                m_ended.emplace_back(r);
    }

private:
    // Values whose text is the one the server sends: texts, whole numbers.
    static bool sameText(int type) {
        switch (type) {
        case adBoolean:
        case adSingle:
        case adDouble:
        case adNumeric:
        case adCurrency:
        case adDate:
            return false;
        default:
            return true;
        }
    }

    // The server's next result with rows, or the next of those read before
    // the columns were known; null at the end, when the connection is free
    // again and the rows left are those held.
    PGresult* receive() {
        if (!m_engine)
            return m_nextEnded < m_ended.size() ? m_ended[m_nextEnded++].release() : nullptr;
        while (m_engine) {
            PGresult* r = PQgetResult(m_engine->m_conn);
            if (!r) {
                release();
                break;
            }
            switch (PQresultStatus(r)) {
            case PGRES_SINGLE_TUPLE:
                count(r);
                return r;
            case PGRES_TUPLES_OK: // the end; it holds rows only outside single-row mode
                if (PQntuples(r) > 0) {
                    count(r);
                    return r;
                }
                PQclear(r);
                continue;
            case PGRES_COMMAND_OK: // a statement that returns no rows
            case PGRES_EMPTY_QUERY:
                PQclear(r);
                continue;
            default: {
                const Result failed(r);
                const QByteArray state(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                const QString message = QString::fromUtf8(PQresultErrorMessage(r));
                drain();
                raiseState(state.constData(), message);
            }
            }
        }
        return nullptr;
    }

    // Counts the rows of a statement of a user's towards its result's
    // bound. Past it the statement is ended on the server, the rows on the
    // way dropped, and the read fails.
    void count(PGresult* r) {
        if (!m_bound)
            return;
        const int fields = PQnfields(r);
        try {
            for (int row = 0; row < PQntuples(r); ++row) {
                qint64 bytes = 0;
                for (int c = 0; c < fields; ++c)
                    bytes += PQgetlength(r, row, c);
                m_bound->count(fields, bytes);
            }
        } catch (const AppError&) {
            PQclear(r);
            cancelOnServer();
            drain();
            throw;
        }
    }

    void cancelOnServer() noexcept {
        if (PGcancel* cancel = PQgetCancel(m_engine->m_conn)) {
            std::array<char, 256> error{};
            if (!PQcancel(cancel, error.data(), int(error.size())))
                qCWarning(lcAdo).noquote()
                    << "a read left half-way was not cancelled:" << QString::fromUtf8(error.data());
            PQfreeCancel(cancel);
        }
    }

    // Leaves the connection ready for the next statement, the rows not read
    // dropped. A plain read outside a transaction is cancelled rather than
    // sent to the end; inside one a cancel would spoil the transaction, but
    // for a user's statement's, which is rolled back after it.
    void abandon() noexcept {
        if (!m_engine)
            return;
        if ((!m_inTransaction || m_bound) && !arrived())
            cancelOnServer();
        drain();
    }

    // Whether the rows not read are all here already, so that a cancel
    // (a connection of its own to the server) would only cost time.
    bool arrived() noexcept {
        PGconn* conn = m_engine->m_conn;
        if (!PQconsumeInput(conn))
            return false;
        while (!PQisBusy(conn)) {
            PGresult* r = PQgetResult(conn);
            if (!r)
                return true;
            PQclear(r);
        }
        return false;
    }

    void drain() noexcept {
        while (PGresult* r = PQgetResult(m_engine->m_conn))
            PQclear(r);
        release();
    }

    void release() noexcept {
        m_engine->m_stream = nullptr;
        m_engine = nullptr;
        m_pipeline.reset();
    }

    PgEngine* m_engine; // null once the server has sent everything
    std::unique_ptr<Pipeline> m_pipeline;
    std::vector<ColumnInfo> m_columns;
    const bool m_inTransaction;
    const qint64 m_timeoutMs;
    QElapsedTimer m_clock;
    // The server's result the walk stands in, and the row in it.
    std::unique_ptr<PGresult, decltype(&PQclear)> m_result{nullptr, &PQclear};
    int m_row = 0;
    std::vector<std::vector<Variant>> m_held; // read ahead; the walk stands on m_next - 1
    size_t m_next = 0;
    std::optional<AppError> m_failure;
    TypedResultBound* m_bound = nullptr; // of a statement of a user's
    // The server's results read before the columns were known (holdRest).
    std::vector<Result> m_ended;
    size_t m_nextEnded = 0;
};

// The rows of a stream cell by cell: a cell whose text is the one the server
// sent is handed as those bytes, no value made.
class PgEngine::StreamCells : public CellCursor {
public:
    explicit StreamCells(std::unique_ptr<Stream> rows) : m_rows(std::move(rows)) {}
    const std::vector<ColumnInfo>& columns() const override { return m_rows->columns(); }
    bool next() override { return m_rows->step(); }
    bool isNull(int column) const override { return m_rows->isNull(column); }
    QByteArrayView utf8(int column) override {
        if (const std::optional<QByteArrayView> text = m_rows->text(column))
            return *text;
        m_texts.resize(m_rows->columns().size());
        QByteArray& text = m_texts[size_t(column)];
        text = m_rows->value(column).toString().toUtf8();
        return text;
    }
    Variant value(int column) override { return m_rows->value(column); }
    QDate day(int column) override { return m_rows->day(column); }

private:
    std::unique_ptr<Stream> m_rows;
    std::vector<QByteArray> m_texts; // per column, so a row's texts stand together
};

void PgEngine::settle() noexcept {
    if (m_stream)
        m_stream->readRest();
}

std::unique_ptr<RowCursor> PgEngine::openCursor(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::TSql, target());
    // Statements that change data run to their end before the call returns.
    if (r.kind != StatementKind::Select)
        return std::make_unique<ListCursor>(selectRewritten(r, params));
    return openStream(r, params, Pace::RowByRow);
}

std::unique_ptr<CellCursor> PgEngine::openCells(const QString& sql, const Params& params) {
    const RewrittenSql r = rewriteSql(sql, SqlDialect::TSql, target());
    if (r.kind != StatementKind::Select)
        return Engine::openCells(sql, params);
    return std::make_unique<StreamCells>(
        openStream(r, params, r.rowsAtMost > 0 ? Pace::ShownPage : Pace::Shown));
}

namespace {

// The tables a result's columns come from.
std::vector<unsigned> tablesOf(PGresult* r) {
    std::vector<unsigned> tables;
    for (int i = 0; i < PQnfields(r); ++i)
        if (PQftable(r, i) != InvalidOid)
            tables.push_back(PQftable(r, i));
    return tables;
}

} // namespace

// The next answer of a pipeline; after a failure the rest are skipped.
PGresult* PgEngine::nextAnswer() {
    PGresult* r = PQgetResult(m_conn);
    while (PGresult* more = PQgetResult(m_conn))
        PQclear(more);
    return r;
}

void PgEngine::guessTables(const QByteArray& text, const Result& described) {
    // Texts are few; a program making texts without end starts over.
    if (m_tablesOf.size() >= kTextsGuessed)
        m_tablesOf.clear();
    m_tablesOf.insert(text, tablesOf(described.get()));
}

// A statement goes out in one round trip with the columns of the tables it
// reads, read anew as another program may have changed them: those the same
// text read from last time, or for a text not read before those of every
// table of the database, so that its rows too can come as they are sent.
std::unique_ptr<PgEngine::Stream> PgEngine::sendRead(const QByteArray& sent, const Params& params,
                                                     Pace pace) {
    settle();
    // A statement of a user's: its rows come one by one, to be counted
    // towards its result's bound as they come.
    const bool bounded = m_readOnlyLimitMs > 0;
    const QByteArray text = bounded ? pgTypedStatement(QString::fromUtf8(sent)).toUtf8() : sent;
    const int count = int(params.size());
    const TextParams tp(params);
    const bool wasInTransaction = inTransaction();
    const auto guess = m_tablesOf.constFind(text);
    const bool known = guess != m_tablesOf.constEnd();
    const QStringList asked = known ? notLearnt(guess.value()) : QStringList();
    const QByteArray oids = (u'{' + asked.join(u',') + u'}').toUtf8();
    const char* values[] = {oids.constData()};
    auto pipeline = std::make_unique<Pipeline>(m_conn);
    // Set for the transaction the pipeline's sync ends: in one begun before
    // it would outlast the read.
    const bool asTheyCome = (pace == Pace::Shown || pace == Pace::ShownPage) && !wasInTransaction;
    const QByteArray& plannedAsTheyCome =
        pace == Pace::ShownPage ? kPageAsItComesSql : kRowsAsTheyComeSql;
    // The columns' query goes first: it takes the unnamed statement too.
    if ((asTheyCome && !PQsendQueryParams(m_conn, plannedAsTheyCome.constData(), 0, nullptr,
                                          nullptr, nullptr, nullptr, 0)) ||
        (!known && !PQsendQueryParams(m_conn, kColumnsOfAllSql.constData(), 0, nullptr, nullptr,
                                      nullptr, nullptr, 0)) ||
        (!asked.isEmpty() && !PQsendQueryParams(m_conn, kColumnsSql.constData(), 1, nullptr, values,
                                                nullptr, nullptr, 0)) ||
        !PQsendPrepare(m_conn, "", text.constData(), count, nullptr) ||
        !PQsendDescribePrepared(m_conn, "") ||
        !PQsendQueryPrepared(m_conn, "", count, tp.pointers.data(), nullptr, nullptr, 0))
        pipeline->fail();
    pipeline->sync();
    if (asTheyCome)
        checked(nextAnswer());
    if (!known || !asked.isEmpty())
        keepColumns(checked(nextAnswer()), asked);
    checked(nextAnswer());
    const Result described = checked(nextAnswer());
    guessTables(text, described);
    if (notLearnt(tablesOf(described.get())).isEmpty()) {
        std::vector<ColumnInfo> columns = describeFields(described);
        if ((pace != Pace::Whole || bounded) && !PQsetSingleRowMode(m_conn))
            qCWarning(lcAdo) << "the rows of a read come all at once";
        return std::make_unique<Stream>(this, std::move(columns), wasInTransaction,
                                        std::move(pipeline));
    }
    // The text reads tables other than those asked for (one made anew under
    // its name, one of another schema): the rows are read before their
    // columns are asked for.
    if (bounded && !PQsetSingleRowMode(m_conn))
        qCWarning(lcAdo) << "the rows of a read come all at once";
    auto stream = std::make_unique<Stream>(this, std::vector<ColumnInfo>(), wasInTransaction,
                                           std::move(pipeline));
    stream->holdRest();
    stream->namedColumns() = describeFields(described);
    return stream;
}

std::unique_ptr<PgEngine::Stream> PgEngine::openStream(const RewrittenSql& r, const Params& params,
                                                       Pace pace) {
    std::unique_ptr<Stream> stream = sendRead(r.sql.toUtf8(), params, pace);
    restoreAliases(r, &stream->namedColumns());
    return stream;
}

ResultSet PgEngine::select(const QString& sql, const Params& params) {
    const std::unique_ptr<Stream> rows = sendRead(sql.toUtf8(), params, Pace::Whole);
    ResultSet out;
    out.columns = rows->columns();
    for (std::vector<Variant> row; rows->next(&row);)
        out.rows.push_back(std::move(row));
    return out;
}

ResultSet PgEngine::query(const QString& sql, const Params& params) {
    return selectRewritten(rewriteSql(sql, SqlDialect::TSql, target()), params);
}

ResultSet PgEngine::selectRewritten(const RewrittenSql& r, const Params& params) {
    ResultSet rs = select(r.sql, params);
    restoreAliases(r, &rs.columns);
    return rs;
}

void PgEngine::begin() {
    run(QStringLiteral("BEGIN"), {});
}
void PgEngine::beginReadOnly() {
    // A transaction begun before could not be made read-only for the
    // statement alone.
    if (inTransaction())
        raise(errGeneric, QStringLiteral("A statement that may only read cannot run inside a "
                                         "transaction."));
    const qint64 limit =
        m_timeout > 0 ? std::min(qint64(m_timeout) * 1000, kTypedStatementMs) : kTypedStatementMs;
    // The statement runs in a session of the reader login itself: whatever
    // it says, the server gives it no more than the reader's rights.
    settle();
    openReaderSession();
    use(m_readerSession, m_readerCancel);
    try {
        // The schema's checked ||, Concat and the rest are found before the
        // server's own; sorts and hashes spill to disk past a few MB.
        script(QStringLiteral("BEGIN READ ONLY; SET LOCAL statement_timeout = %1; "
                              "SET LOCAL lock_timeout = %2; SET LOCAL work_mem = '%3kB'; "
                              "SELECT set_config('search_path', current_setting('search_path') "
                              "|| ', pg_catalog', true)")
                   .arg(limit)
                   .arg(std::min(limit, kTypedLockWaitMs))
                   .arg(kTypedWorkMemKiB));
    } catch (...) {
        rollbackQuietly();
        use(m_login, m_loginCancel);
        throw;
    }
    m_readOnlyLimitMs = limit;
    m_resultBound.reset();
}
void PgEngine::endReadOnly() noexcept {
    m_readOnlyLimitMs = 0;
    if (m_conn != m_readerSession)
        return;
    settle();
    // A session lock outlasts the rollback; the program keeps none.
    PQclear(PQexec(m_conn, "ROLLBACK; SELECT pg_advisory_unlock_all()"));
    // A cancel of the statement that reaches the server a moment late (the
    // box's Cancel is sent until the read has ended) may end the rollback
    // instead, leaving the session in the failed transaction, where the
    // next typed statement would fail. A session not left idle goes.
    const bool idle = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    use(m_login, m_loginCancel);
    if (!idle)
        dropReaderSession();
}

void PgEngine::script(const QString& sql) {
    settle();
    checked(PQexec(m_conn, sql.toUtf8().constData()));
}

void PgEngine::makeReaderRole() {
    const QString role = quotedRole(m_reader);
    const QByteArray secret = newReaderSecret();
    // The server gets the password's verifier only, never the password, so
    // that no statement log holds it.
    char* verifier = PQencryptPasswordConn(m_conn, secret.constData(),
                                           m_reader.toUtf8().constData(), "scram-sha-256");
    if (!verifier)
        raise(errGeneric, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    const QString password = QStringLiteral("PASSWORD '%1'").arg(QString::fromUtf8(verifier));
    PQfreemem(verifier);
    run(QStringLiteral("BEGIN"), {});
    try {
        const Result have =
            run(QStringLiteral("SELECT rolsuper OR rolbypassrls OR rolcreaterole OR rolcreatedb "
                               "OR rolreplication OR EXISTS (SELECT 1 FROM pg_auth_members m "
                               "WHERE m.member = r.oid) FROM pg_roles r WHERE rolname = $1"),
                {m_reader});
        if (have.rows() == 0)
            run(QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT %2").arg(role, password), {});
        else if (have.text(0, 0) == QLatin1String("t"))
            raise(errGeneric, QStringLiteral("The role %1 exists and may do more than read; "
                                             "statements users write cannot run as it.")
                                  .arg(m_reader));
        else
            run(QStringLiteral("ALTER ROLE %1 LOGIN NOINHERIT %2").arg(role, password), {});
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS tb_reader (login text PRIMARY KEY, "
                           "secret text NOT NULL)"),
            {});
        run(QStringLiteral("DELETE FROM tb_reader"), {});
        run(QStringLiteral("INSERT INTO tb_reader (login, secret) VALUES ($1, $2)"),
            {m_reader, QString::fromLatin1(secret)});
        grantReader(role);
        run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        rollbackQuietly();
        throw;
    }
    // Sessions of the old password end with this engine.
    dropReaderSession();
}
// What the reader may read, all in one place: the tables of the program's
// schema (those its login makes later too), tb_names included, which a
// reader session reads to spell column names as the program wrote them,
// but no secret column; never the table that keeps the reader's own
// password.
void PgEngine::grantReader(const QString& role) {
    const QString schema =
        run(QStringLiteral("SELECT quote_ident(current_schema())"), {}).text(0, 0);
    run(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, role), {});
    run(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(schema, role), {});
    run(QStringLiteral("ALTER DEFAULT PRIVILEGES IN SCHEMA %1 GRANT SELECT ON TABLES TO %2")
            .arg(schema, role),
        {});
    for (const SecretColumn& secret : secretColumns())
        hideSecretColumns(QString::fromLatin1(secret.table));
    run(QStringLiteral("REVOKE ALL ON tb_reader FROM PUBLIC, %1").arg(role), {});
}

void PgEngine::hideSecretColumns(const QString& table) {
    QStringList secrets;
    for (const SecretColumn& c : secretColumns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0)
            secrets << QString::fromLatin1(c.column).toLower();
    if (secrets.isEmpty())
        return;
    // A table's privilege covers every column, those added later too: the
    // reader gets one on each column but the secret ones instead.
    const Result columns =
        run(QStringLiteral("SELECT quote_ident(a.attname), lower(a.attname) FROM pg_attribute a "
                           "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT "
                           "a.attisdropped AND to_regrole($2) IS NOT NULL ORDER BY a.attnum"),
            {quoted(table), m_reader});
    if (columns.rows() == 0)
        return;
    QStringList readable;
    for (int i = 0; i < columns.rows(); ++i)
        if (!secrets.contains(columns.text(i, 1)))
            readable << columns.text(i, 0);
    const QString role = quotedRole(m_reader);
    run(QStringLiteral("REVOKE SELECT ON %1 FROM %2").arg(quoted(table), role), {});
    if (!readable.isEmpty())
        run(QStringLiteral("GRANT SELECT (%1) ON %2 TO %3")
                .arg(readable.join(QStringLiteral(", ")), quoted(table), role),
            {});
}

void PgEngine::makeDialectFunctions() {
    // Made only where one is missing: replacing them takes their owner, and
    // the upgrade may run as another login.
    QStringList names;
    int functions = 0;
    static const QRegularExpression made(QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+)\\("));
    const QStringList statements = pgDialectFunctions() + pgTypedLimitFunctions();
    for (const QString& sql : statements)
        if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch()) {
            names << m.captured(1);
            ++functions;
        }
    names.removeDuplicates();
    const Result have =
        run(QStringLiteral("SELECT (SELECT count(*) FROM pg_proc WHERE pronamespace = "
                           "current_schema()::regnamespace AND proname = ANY($1::text[])) = $2 "
                           "AND to_regoperator('+(text,text)') IS NOT NULL "
                           "AND to_regoperator('+(text,double precision)') IS NOT NULL "
                           "AND to_regoperator('+(double precision,text)') IS NOT NULL "
                           "AND EXISTS (SELECT 1 FROM pg_operator WHERE oprname = '||' AND "
                           "oprnamespace = current_schema()::regnamespace)"),
            {Variant(QLatin1Char('{') + names.join(u',') + QLatin1Char('}')),
             Variant(int32_t(functions))});
    if (have.text(0, 0) == QLatin1String("t"))
        return;
    // Under the lock the set-up of a fresh database takes: one program at a
    // time replaces them.
    runUnderSetupLock(statements);
}

void PgEngine::runUnderSetupLock(const QStringList& statements) {
    run(QStringLiteral("BEGIN"), {});
    try {
        // The other program's set-up is waited for as long as it takes.
        run(QStringLiteral("SET LOCAL lock_timeout = 0"), {});
        run(QStringLiteral("SELECT pg_advisory_xact_lock(7226001)"), {});
        for (const QString& sql : statements)
            run(sql, {});
        run(QStringLiteral("COMMIT"), {});
    } catch (...) {
        rollbackQuietly();
        throw;
    }
}

void PgEngine::rollbackQuietly() noexcept {
    settle();
    PQclear(PQexecParams(m_conn, "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0));
}
void PgEngine::commit() {
    run(QStringLiteral("COMMIT"), {});
}
void PgEngine::rollback() {
    run(QStringLiteral("ROLLBACK"), {});
}
bool PgEngine::inTransaction() const {
    // A stream keeps the connection busy, whether in a transaction or not.
    if (m_stream)
        return m_stream->inTransaction();
    return PQtransactionStatus(m_conn) != PQTRANS_IDLE;
}

TableDesc PgEngine::describe(const QString& table) {
    settle();
    const QByteArray name = quoted(table).toUtf8();
    const QByteArray read =
        (QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" LIMIT 0")).toUtf8();
    const char* values[] = {name.constData()};
    // The table with its key, its columns as the program named them and the
    // description of a read of its rows, in one round trip.
    std::optional<Pipeline> pipeline(std::in_place, m_conn);
    if (!PQsendQueryParams(m_conn,
                           "SELECT r.oid, a.attname FROM (SELECT to_regclass($1)::oid AS oid) r "
                           "LEFT JOIN (pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                           "AND a.attnum = ANY(i.indkey) AND i.indisprimary) ON i.indrelid = r.oid",
                           1, nullptr, values, nullptr, nullptr, 0) ||
        !PQsendQueryParams(m_conn, kColumnsOfTableSql.constData(), 1, nullptr, values, nullptr,
                           nullptr, 0) ||
        !PQsendPrepare(m_conn, "", read.constData(), 0, nullptr) ||
        !PQsendDescribePrepared(m_conn, ""))
        pipeline->fail();
    pipeline->sync();
    const Result keys = checked(nextAnswer());
    if (keys.null(0, 0))
        raise(errTableNotFound, QStringLiteral("Invalid object name '%1'.").arg(table));
    const QString oid = keys.text(0, 0);
    keepColumns(checked(nextAnswer()), {oid});
    checked(nextAnswer());
    const Result described = checked(nextAnswer());
    pipeline.reset();
    TableDesc desc;
    const auto& cols = columnsOf(oid.toUInt());
    auto t = cols.find(0);
    desc.name = t != cols.end() ? t->second.name : table;
    desc.columns = describeFields(described);
    for (auto& c : desc.columns)
        for (int i = 0; i < keys.rows(); ++i)
            if (!keys.null(i, 1) && keys.text(i, 1) == c.name.toLower())
                c.keyColumn = true;
    return desc;
}

std::vector<Variant> PgEngine::insertRow(const TableDesc& table, const std::vector<int>& columns,
                                         const Params& values) {
    QString sql = QStringLiteral("INSERT INTO ") + quoted(table.name);
    if (columns.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks;
        for (size_t i = 0; i < columns.size(); ++i) {
            names << quoted(table.columns[size_t(columns[i])].name);
            marks << QStringLiteral("$%1").arg(i + 1);
        }
        sql += QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") +
               marks.join(u',') + u')';
    }
    ResultSet rs = select(sql + QStringLiteral(" RETURNING *"), values);
    if (rs.rows.empty())
        raise(errRowNotFound);
    std::vector<Variant> row(table.columns.size(), Variant::null());
    for (size_t i = 0; i < rs.columns.size(); ++i) {
        const int k = table.indexOf(rs.columns[i].name);
        if (k >= 0)
            row[size_t(k)] = rs.rows.front()[i];
    }
    return row;
}

namespace {

// One row by its values, also in a table without a key that holds it twice.
QString oneRowWhere(const TableDesc& table, const std::vector<int>& whereColumns, int firstParam) {
    QStringList conds;
    int n = firstParam;
    for (int c : whereColumns)
        conds << quoted(table.columns[size_t(c)].name) +
                     QStringLiteral(" IS NOT DISTINCT FROM $%1").arg(n++);
    return QStringLiteral(" WHERE ctid = (SELECT ctid FROM ") + quoted(table.name) +
           QStringLiteral(" WHERE ") +
           (conds.isEmpty() ? QStringLiteral("true") : conds.join(QStringLiteral(" AND "))) +
           QStringLiteral(" LIMIT 1)");
}

} // namespace

long PgEngine::updateRow(const TableDesc& table, const std::vector<int>& setColumns,
                         const Params& values, const std::vector<int>& whereColumns,
                         const Params& whereValues) {
    if (setColumns.empty())
        return 1;
    QStringList sets;
    int n = 1;
    for (int c : setColumns)
        sets << quoted(table.columns[size_t(c)].name) + QStringLiteral("=$%1").arg(n++);
    Params all = values;
    all.insert(all.end(), whereValues.begin(), whereValues.end());
    Result r = run(QStringLiteral("UPDATE ") + quoted(table.name) + QStringLiteral(" SET ") +
                       sets.join(u',') + oneRowWhere(table, whereColumns, n),
                   all);
    return QByteArray(PQcmdTuples(r.get())).toLong();
}

long PgEngine::deleteRow(const TableDesc& table, const std::vector<int>& whereColumns,
                         const Params& whereValues) {
    Result r = run(QStringLiteral("DELETE FROM ") + quoted(table.name) +
                       oneRowWhere(table, whereColumns, 1),
                   whereValues);
    return QByteArray(PQcmdTuples(r.get())).toLong();
}

namespace {

// The letter the folding function makes of blanks and punctuation.
constexpr QChar kFoldLetter(0x01C2);

QString textFoldSignature() {
    return QLatin1String(kTextFold) + QStringLiteral("(text)");
}

// A column's index over its folded text.
QString foldedIndexName(const TextIndex& index, const QString& column) {
    return quoted(index.name + u'_' + column + QStringLiteral("_folded"));
}

// A column's index over its own text, which splits a word at every blank
// and punctuation mark; earlier versions made it everywhere.
QString columnIndexName(const TextIndex& index, const QString& column) {
    return quoted(index.name + u'_' + column);
}

// An SQL function, so the server inlines it in the index and in the
// searches alike; a regular expression, as it costs less per row than a
// translate() of as many characters.
QString textFoldDefinition() {
    QString bracket;
    for (const char c : std::string_view(kTextFoldPunctuation))
        bracket += u'\\' + QString(QLatin1Char(c));
    // An E'' text reads alike whatever a session's standard_conforming_strings.
    bracket.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("CREATE FUNCTION %1(t text) RETURNS text LANGUAGE sql IMMUTABLE "
                          "PARALLEL SAFE AS $$ SELECT pg_catalog.regexp_replace("
                          "pg_catalog.lower(t), E'[%2]', '%3', 'g') $$")
        .arg(QLatin1String(kTextFold), bracket, QString(kFoldLetter));
}

// Buckets of the folded texts' statistics. The server estimates the links
// a piece finds from them; at its default of 100, a piece that one link in
// a hundred holds mostly falls between two buckets and is planned as a
// handful of rows, which are then joined to their folders and keys one row
// at a time, thousands of times over.
constexpr int kFoldedStatistics = 1000;

} // namespace

std::pair<QString, Params> PgEngine::textIndexQuery(const TextIndex& index) {
    QStringList folded{QStringLiteral("to_regprocedure($1) IS NOT NULL")};
    QStringList own;
    Params names{Variant(textFoldSignature())};
    for (const QString& column : index.columns) {
        names.push_back(Variant(foldedIndexName(index, column)));
        folded << QStringLiteral("to_regclass($%1) IS NOT NULL").arg(names.size());
        names.push_back(Variant(columnIndexName(index, column)));
        own << QStringLiteral("to_regclass($%1) IS NOT NULL").arg(names.size());
    }
    return {QStringLiteral("SELECT %1, coalesce(has_function_privilege("
                           "to_regprocedure($1), 'EXECUTE'), false), %2")
                .arg(folded.join(QStringLiteral(" AND ")), own.join(QStringLiteral(" AND "))),
            std::move(names)};
}

PgEngine::TextIndexLookup PgEngine::textIndexFound(const Result& r) {
    TextIndexLookup found;
    found.folded = r.text(0, 0) == QLatin1String("t");
    found.usable = found.folded && r.text(0, 1) == QLatin1String("t");
    found.own = r.text(0, 2) == QLatin1String("t");
    return found;
}

PgEngine::TextIndexLookup PgEngine::lookUpTextIndex(const TextIndex& index) {
    const auto [sql, params] = textIndexQuery(index);
    return textIndexFound(run(sql, params));
}

// Whether every folded index keeps statistics of kFoldedStatistics buckets.
bool PgEngine::foldedStatisticsKept(const TextIndex& index) {
    QStringList names;
    Params params{Variant(int32_t(kFoldedStatistics))};
    for (const QString& column : index.columns) {
        params.push_back(Variant(foldedIndexName(index, column)));
        names << QStringLiteral("to_regclass($%1)").arg(params.size());
    }
    return run(QStringLiteral("SELECT count(*) = %1 FROM pg_attribute WHERE attnum = 1 AND "
                              "attstattarget >= $1 AND attrelid IN (%2)")
                   .arg(names.size())
                   .arg(names.join(QStringLiteral(", "))),
               params)
               .text(0, 0) == QLatin1String("t");
}

TextIndexKind PgEngine::textIndexKind(const TextIndex& index) {
    // The answer park's look-up brought serves once, and only the login's
    // session it was asked in: a reader's login may not call the function.
    const bool login = m_conn == m_login;
    const bool parked = login && m_textIndexKnown && m_textIndexAsked == index;
    const TextIndexLookup found = parked ? *m_textIndexKnown : lookUpTextIndex(index);
    m_textIndexKnown.reset();
    if (login)
        m_textIndexAsked = index;
    if (found.folded)
        return found.usable ? TextIndexKind::Folded : TextIndexKind::None;
    return found.own ? TextIndexKind::Own : TextIndexKind::None;
}

// Whether the database's trigrams keep the fold letter inside a word, as
// they do where its character classes know letters beyond ASCII. Where
// they split words at it (LC_CTYPE C), a folded text's words are those of
// its own text cut shorter, and the columns' own texts serve better.
bool PgEngine::trigramsKeepFoldLetter() {
    return run(QStringLiteral("SELECT show_trgm($1) <> show_trgm($2)"),
               {Variant(QStringLiteral("a") + kFoldLetter + u'b'), Variant(QStringLiteral("a b"))})
               .text(0, 0) == QLatin1String("t");
}

// Trigram indexes of the columns' folded texts, or of their own texts where
// the trigrams would split the folded ones too; either serves a case-blind
// LIKE with a leading wildcard. Two programs upgrading at once make them
// one after the other. Indexes that are there are only looked up: the
// statements that make them would wait for the table's writers; their
// statistics' buckets are raised where an earlier version left the
// server's default, which writers do not wait for.
bool PgEngine::ensureTextIndex(const TextIndex& index) {
    m_textIndexKnown.reset();
    const TextIndexLookup there = lookUpTextIndex(index);
    if (there.folded && foldedStatisticsKept(index))
        return true;
    const bool own = !inTransaction();
    bool begun = false;
    bool folded = false;
    try {
        if (there.own && !trigramsKeepFoldLetter())
            return true;
        if (own)
            run(QStringLiteral("BEGIN"), {});
        begun = own;
        run(QStringLiteral("SET LOCAL lock_timeout = 0"), {});
        run(QStringLiteral("SELECT pg_advisory_xact_lock(7226002)"), {});
        run(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"), {});
        // Where the texts' own trigrams are indexed, the check above found them.
        folded = there.own || trigramsKeepFoldLetter();
        if (folded) {
            if (!there.folded) {
                if (run(QStringLiteral("SELECT to_regprocedure($1) IS NULL"),
                        {Variant(textFoldSignature())})
                        .text(0, 0) == QLatin1String("t"))
                    run(textFoldDefinition(), {});
                for (const QString& column : index.columns)
                    run(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin "
                                       "(%3(CAST(%4 AS text)) gin_trgm_ops)")
                            .arg(foldedIndexName(index, column), quoted(index.table),
                                 QLatin1String(kTextFold), quoted(column)),
                        {});
                // Written on every change of a row and read by no search now.
                for (const QString& column : index.columns)
                    run(QStringLiteral("DROP INDEX IF EXISTS %1")
                            .arg(columnIndexName(index, column)),
                        {});
            }
            for (const QString& column : index.columns)
                run(QStringLiteral("ALTER INDEX %1 ALTER COLUMN 1 SET STATISTICS %2")
                        .arg(foldedIndexName(index, column))
                        .arg(kFoldedStatistics),
                    {});
        } else {
            for (const QString& column : index.columns)
                run(QStringLiteral(
                        "CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (%3 gin_trgm_ops)")
                        .arg(columnIndexName(index, column), quoted(index.table), quoted(column)),
                    {});
        }
        if (own) {
            run(QStringLiteral("COMMIT"), {});
            begun = false;
        }
        // The estimates come from the new buckets once the table is analyzed
        // again, and an analysis in the transaction that set them still
        // makes the old ones; in a caller's transaction the server's own
        // analysis after it makes them.
        if (own && folded)
            run(QStringLiteral("ANALYZE ") + quoted(index.table), {});
        return true;
    } catch (const AppError& e) {
        if (begun)
            rollbackQuietly();
        qCWarning(lcAdo).noquote()
            << (there.folded ? "no finer statistics for the substring index" : "no substring index")
            << index.name << "on" << index.table << ":" << e.Description();
        return false;
    }
}

ResultSet PgEngine::schema(int kind) {
    using namespace SchemaRowsets;
    std::vector<TableEntry> tables;
    Result t = run(
        QStringLiteral(
            "SELECT c.relname, c.relkind, n.nspname, coalesce(m.name, c.relname) FROM pg_class c "
            "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN tb_names m ON "
            "m.tbl = c.relname AND m.col = '' WHERE c.relkind IN ('r','v') AND "
            "n.nspname IN ('public','pg_catalog') ORDER BY coalesce(m.name, c.relname) "
            "COLLATE \"C\""),
        {});
    std::vector<QString> lower;
    for (int i = 0; i < t.rows(); ++i) {
        const bool system = t.text(i, 2) == QLatin1String("pg_catalog") ||
                            t.text(i, 0) == QLatin1String("tb_names") ||
                            t.text(i, 0) == QLatin1String("tb_reader");
        tables.push_back({t.text(i, 3),
                          system ? QStringLiteral("SYSTEM TABLE")
                                 : (t.text(i, 1) == QLatin1String("v") ? QStringLiteral("VIEW")
                                                                       : QStringLiteral("TABLE"))});
        lower.push_back(t.text(i, 0));
    }
    if (kind == adSchemaTables)
        return SchemaRowsets::tables(tables);
    if (kind == adSchemaColumns) {
        std::vector<ColumnEntry> cols;
        for (const auto& e : tables) {
            if (e.type != QLatin1String("TABLE"))
                continue;
            const TableDesc desc = describe(e.name);
            for (size_t i = 0; i < desc.columns.size(); ++i)
                cols.push_back({desc.name, desc.columns[i], int(i) + 1, false, QString()});
        }
        return SchemaRowsets::columns(cols);
    }
    if (kind == adSchemaIndexes || kind == adSchemaPrimaryKeys) {
        std::vector<IndexEntry> entries;
        // By table, the primary key first, then the other indexes by name; an
        // index on an expression names it in place of a column.
        Result ix =
            run(QStringLiteral(
                    "SELECT coalesce(tn.name, c.relname), coalesce(xn.name, ic.relname), "
                    "i.indisprimary, i.indisunique, k.n, coalesce(cn.name, a.attname, "
                    "pg_get_indexdef(i.indexrelid, k.n::int, true)) "
                    "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                    "JOIN pg_class ic ON ic.oid = i.indexrelid "
                    "JOIN pg_namespace ns ON ns.oid = c.relnamespace AND ns.nspname = 'public' "
                    "CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, n) "
                    "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
                    "LEFT JOIN tb_names tn ON tn.tbl = c.relname AND tn.col = '' "
                    "LEFT JOIN tb_names xn ON xn.tbl = ic.relname AND xn.col = '' "
                    "LEFT JOIN tb_names cn ON cn.tbl = c.relname AND cn.col = a.attname "
                    "WHERE c.relname <> 'tb_names' ORDER BY coalesce(tn.name, c.relname) COLLATE "
                    "\"C\", i.indisprimary DESC, coalesce(xn.name, ic.relname) COLLATE \"C\", k.n"),
                {});
        for (int i = 0; i < ix.rows(); ++i)
            entries.push_back({ix.text(i, 0), ix.text(i, 1), ix.text(i, 2) == QLatin1String("t"),
                               ix.text(i, 3) == QLatin1String("t"), ix.text(i, 4).toInt(),
                               ix.text(i, 5)});
        return kind == adSchemaIndexes ? SchemaRowsets::indexes(entries)
                                       : SchemaRowsets::primaryKeys(entries);
    }
    raise(errFeatureNotAvailable,
          QStringLiteral("Object or provider is not capable of performing requested operation."));
}

} // namespace ado
