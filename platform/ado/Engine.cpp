#include "Engine.h"

#include "AdoError.h"
#include "PgEngine.h"
#include "SessionPool.h"
#include "SqliteEngine.h"

namespace ado {

bool TableDesc::hasKey() const {
    for (const auto& c : columns)
        if (c.keyColumn)
            return true;
    return false;
}

int TableDesc::indexOf(const QString& column) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QDate CellCursor::day(int column) {
    const Variant v = value(column);
    return v.kind() == Variant::Date ? v.toDateTime().date() : QDate();
}

std::optional<int64_t> CellCursor::whole(int column) {
    const Variant v = value(column);
    switch (v.kind()) {
    case Variant::Integer:
    case Variant::Long:
    case Variant::LongLong:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

namespace {

// Cells over a cursor of values: each text made from its value.
class ValueCells : public CellCursor {
public:
    explicit ValueCells(std::unique_ptr<RowCursor> rows) : m_rows(std::move(rows)) {}
    const std::vector<ColumnInfo>& columns() const override { return m_rows->columns(); }
    bool next() override { return m_rows->next(&m_row); }
    bool isNull(int column) const override { return m_row[size_t(column)].isNull(); }
    QByteArrayView utf8(int column) override {
        m_texts.resize(m_row.size());
        QByteArray& text = m_texts[size_t(column)];
        text = m_row[size_t(column)].toString().toUtf8();
        return text;
    }
    Variant value(int column) override { return m_row[size_t(column)]; }

private:
    std::unique_ptr<RowCursor> m_rows;
    std::vector<Variant> m_row;
    std::vector<QByteArray> m_texts; // per column, so a row's texts stand together
};

} // namespace

long Engine::executeEach(const QString& sql, const std::vector<Params>& rows) {
    long changed = 0;
    for (const Params& params : rows)
        changed += execute(sql, params);
    return changed;
}

std::unique_ptr<CellCursor> Engine::openCells(const QString& sql, const Params& params) {
    return std::make_unique<ValueCells>(openCursor(sql, params));
}

QString typedValueTooLongText() {
    return QStringLiteral("The statement makes a value longer than %1 MB, the most %2 may make.")
        .arg(kTypedValueBytes / (1024 * 1024))
        .arg(QLatin1String(kTypedLimitWords));
}

QString typedRecursionRefusalText() {
    return QStringLiteral("The statement has a recursive WITH, which %1 may not have: it could "
                          "make rows without end.")
        .arg(QLatin1String(kTypedLimitWords));
}

QString sentText(const QString& sql, EngineKind engine) {
    switch (engine) {
    case EngineKind::File:
        return SqliteEngine::rewritten(sql);
    case EngineKind::Server:
        return PgEngine::rewritten(sql);
    case EngineKind::None:
        break;
    }
    raise(errProviderNotFound);
}

std::unique_ptr<Engine> openEngine(const ConnectionParams& params, int timeoutSeconds) {
    switch (ConnectionParams::engineFor(params.provider)) {
    case EngineKind::File:
        return SqliteEngine::open(params.dataSource, timeoutSeconds);
    case EngineKind::Server:
        if (auto idle = SessionPool::instance().take(PgEngine::keyFor(params), timeoutSeconds))
            return idle;
        return PgEngine::open(params, timeoutSeconds);
    case EngineKind::None:
        break;
    }
    raise(errProviderNotFound);
}

} // namespace ado
