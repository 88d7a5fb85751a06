#pragma once

#include "Engine.h"
#include "SqliteCallStop.h"
#include "SqliteHeapBudget.h"
#include "SqliteReadRules.h"
#include "TypedResultBound.h"

#include <memory>

struct sqlite3;

namespace ado {

// The embedded database file, spoken to in the program's Jet SQL.
class SqliteEngine : public Engine {
public:
    // The engine's text of a statement of the program's SQL.
    static QString rewritten(const QString& sql);
    // Opens an existing file read-write; 3078 when it is missing.
    static std::unique_ptr<SqliteEngine> open(const QString& path, int timeoutSeconds);
    // Makes a new, empty database file; 0x80004005 when the file exists.
    static void createFile(const QString& path);
    ~SqliteEngine() override;

    EngineKind kind() const override { return EngineKind::File; }
    void setTimeout(int seconds) override;
    long execute(const QString& sql, const Params& params) override;
    ResultSet query(const QString& sql, const Params& params) override;
    std::unique_ptr<RowCursor> openCursor(const QString& sql, const Params& params) override;
    std::unique_ptr<CellCursor> openCells(const QString& sql, const Params& params) override;
    void readPagesInOrder() override;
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
    ResultSet schema(int schema) override;
    bool ensureTextIndex(const TextIndex& index) override;
    TextIndexKind textIndexKind(const TextIndex& index) override;
    void interrupt() noexcept override;

private:
    explicit SqliteEngine(sqlite3* db, QString path);
    class Statement;
    class Cursor;
    // Runs SQL of the engine's own (no rewrite).
    long run(const QString& sql, const Params& params);
    ResultSet select(const QString& sql, const Params& params, const TableDesc* table = nullptr);
    void refreshTriggers(const QString& table);
    void dropTriggers(const QString& table);
    void keepStoredForms();
    // What the rows read now count towards: the bound of a read-only
    // scope's result; none outside one.
    TypedResultBound* boundOfReads();
    // Called by the engine as a statement runs: nonzero ends it.
    static int pastDeadline(void* engine);

    sqlite3* m_db;
    QString m_path;
    SqliteReadRules::Tables m_readTables;
    std::unique_ptr<SqliteReadRules> m_readRules; // while a read-only scope lasts
    int m_timeout = 0;                            // the connection's limit in seconds
    SqliteCallStop m_stop;                        // armed while a read-only scope lasts
    SqliteHeapBudget::Handle m_heap = SqliteHeapBudget::make(); // bounded then too
    int m_lengthOutsideReads = 0;                               // the value length limit before it
    TypedResultBound m_resultBound;                             // of a read-only scope's reads
};

} // namespace ado
