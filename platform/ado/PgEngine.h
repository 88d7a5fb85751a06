#pragma once

#include "Engine.h"
#include "TypedResultBound.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace ado {

struct RewrittenSql;

// The shared server database, spoken to in the program's T-SQL.
class PgEngine : public Engine {
public:
    // The engine's text of a statement of the program's SQL.
    static QString rewritten(const QString& sql);
    // Connects; 0x80040E4D for a refused login, 0x80004005 for a server out of reach.
    static std::unique_ptr<PgEngine> open(const ConnectionParams& params, int timeoutSeconds);
    ~PgEngine() override;
    // What a session is made for: server, port, database, user, password
    // (as a digest) and the settings given at its start.
    static QByteArray keyFor(const ConnectionParams& params);

    EngineKind kind() const override { return EngineKind::Server; }
    void setTimeout(int seconds) override;
    long execute(const QString& sql, const Params& params) override;
    long executeEach(const QString& sql, const std::vector<Params>& rows) override;
    ResultSet query(const QString& sql, const Params& params) override;
    std::unique_ptr<RowCursor> openCursor(const QString& sql, const Params& params) override;
    std::unique_ptr<CellCursor> openCells(const QString& sql, const Params& params) override;
    void begin() override;
    void beginReadOnly() override;
    void endReadOnly() noexcept override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    TableDesc describe(const QString& table) override;
    std::vector<Variant> insertRow(const TableDesc& table, const std::vector<int>& columns,
                                   const Params& values) override;
    long updateRow(const TableDesc& table, const std::vector<int>& setColumns, const Params& values,
                   const std::vector<int>& whereColumns, const Params& whereValues) override;
    long deleteRow(const TableDesc& table, const std::vector<int>& whereColumns,
                   const Params& whereValues) override;
    void makeReaderRole() override;
    // Nothing for a table without a secret column or without the role.
    void hideSecretColumns(const QString& table) override;
    void makeDialectFunctions() override;
    ResultSet schema(int schema) override;
    bool ensureTextIndex(const TextIndex& index) override;
    TextIndexKind textIndexKind(const TextIndex& index) override;
    QByteArray poolKey() const override { return m_key; }
    bool park() noexcept override;
    bool resume(int timeoutSeconds) noexcept override;
    void interrupt() noexcept override;

    // What the program named a column (its letter case, length and kind):
    // the server folds names to lower case and knows no yes/no type.
    struct NameInfo {
        QString name;
        int size = 0;
        int kind = 0;
        bool notNull = false;
        bool identity = false;
    };

private:
    PgEngine(pg_conn* conn, int timeoutSeconds);
    class Result;
    class Stream;
    class StreamCells;
    // How a read's rows are wanted: all in one answer, one by one, or one by
    // one and shown as they come (planned for its first rows), all of them
    // or a page (a TOP n).
    enum class Pace { Whole, RowByRow, Shown, ShownPage };
    // A query's rows as the server sends them.
    std::unique_ptr<Stream> openStream(const RewrittenSql& r, const Params& params, Pace pace);
    // Sends a statement that may return rows; its columns are described
    // before the rows come.
    std::unique_ptr<Stream> sendRead(const QByteArray& text, const Params& params, Pace pace);
    Result run(const QString& sql, const Params& params);
    // Takes a result; raises the server's error when it holds one.
    Result checked(pg_result* r) const;
    // Runs statements of the server's own, several in one round trip.
    void script(const QString& sql);
    ResultSet select(const QString& sql, const Params& params);
    // A query already rewritten for the server, its aliases spelled as given.
    ResultSet selectRewritten(const RewrittenSql& r, const Params& params);
    std::vector<ColumnInfo> describeFields(const Result& r);
    // Frees the connection of a stream still sending rows: they are read
    // into the stream, which hands them out later.
    void settle() noexcept;
    void prepareDatabase();
    void applyChecks(const Result& have);
    Result parkedAnswers();
    // Statements go to conn from now on; a cancel reaches the one they run on.
    void use(pg_conn* conn, pg_cancel* cancel);
    // The session of the database's reader login, opened at its first use.
    void openReaderSession();
    void dropReaderSession() noexcept;
    void grantReader(const QString& role);
    void rollbackQuietly() noexcept;
    // Runs the statements in one transaction under the database set-up's
    // advisory lock, waiting for another program's set-up however long.
    void runUnderSetupLock(const QStringList& statements);
    void markHelperFunctions();
    // Whether the folding function and every column's index on it are
    // there, whether this login may also call the function, and whether
    // every column's index of its own text is there.
    struct TextIndexLookup {
        bool folded = false;
        bool usable = false;
        bool own = false;
    };
    TextIndexLookup lookUpTextIndex(const TextIndex& index);
    // The look-up's statement and values, and what its answer says.
    static std::pair<QString, Params> textIndexQuery(const TextIndex& index);
    static TextIndexLookup textIndexFound(const Result& r);
    bool foldedStatisticsKept(const TextIndex& index);
    bool trigramsKeepFoldLetter();
    void remember(const QString& table, const QString& column, const QString& name, int size,
                  int kind);
    void refreshTriggers(const QString& table);
    const std::map<int, NameInfo>& columnsOf(unsigned oid);
    // Asks once for the columns of every table not asked for before.
    void learnColumnsOf(const std::vector<unsigned>& oids);
    QStringList notLearnt(const std::vector<unsigned>& oids) const;
    void keepColumns(const Result& r, const QStringList& asked);
    // Keeps the tables a text read from, to ask for their columns with it next time.
    void guessTables(const QByteArray& text, const Result& described);
    pg_result* nextAnswer();

    pg_conn* m_conn;                    // where statements go now: one of the two below
    pg_conn* m_login;                   // the session of the connection's own login
    pg_cancel* m_loginCancel;           // its cancel request
    pg_conn* m_readerSession = nullptr; // the reader login's, inside read-only scopes
    pg_cancel* m_readerCancel = nullptr;
    bool m_readerReset = false;     // its reset awaits its answer
    std::mutex m_cancelLock;        // a cancel comes from another thread
    pg_cancel* m_cancel;            // the request for m_conn
    ConnectionParams m_place;       // server, port and database, without the login
    QByteArray m_key;               // empty: the session ends with its connection
    QString m_reader;               // the database's reader login
    int m_startTimeout = 0;         // the statement timeout the session started with
    int m_timeout = 0;              // the statement timeout now
    qint64 m_readOnlyLimitMs = 0;   // the time limit inside a read-only scope
    TypedResultBound m_resultBound; // of the reads inside a read-only scope
    Stream* m_stream = nullptr;     // the cursor whose rows the server is still sending
    bool m_parkedChecks = false;    // park's reset and checks await their answers
    // The substring index last looked up in the login's session: park looks
    // it up again with its checks, and the next look-up after the session is
    // taken again reads that answer instead of making a round trip.
    std::optional<TextIndex> m_textIndexAsked;
    bool m_textIndexParked = false; // park sent the look-up; its answer awaits
    std::optional<TextIndexLookup> m_textIndexKnown;
    QHash<unsigned, std::map<int, NameInfo>> m_columns; // table oid -> attnum -> name
    // Statement text -> the tables its columns came from last time; kept
    // while the session is parked, as only a guess at what to ask for.
    QHash<QByteArray, std::vector<unsigned>> m_tablesOf;
};

} // namespace ado
