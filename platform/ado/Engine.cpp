#include "Engine.h"

#include "AdoError.h"
#include "PgEngine.h"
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

std::unique_ptr<Engine> openEngine(const ConnectionParams& params, int timeoutSeconds) {
    switch (ConnectionParams::engineFor(params.provider)) {
    case EngineKind::File:
        return SqliteEngine::open(params.dataSource, timeoutSeconds);
    case EngineKind::Server:
        return PgEngine::open(params, timeoutSeconds);
    case EngineKind::None:
        break;
    }
    raise(errProviderNotFound);
}

} // namespace ado
