#include "RowReader.h"

#include "AdoError.h"
#include "AdoLog.h"

namespace ado {

RowReader::RowReader(const Connection& connection, const QString& sql, const Params& params,
                     Source source)
    : m_connection(connection) {
    if (connection.State() != adStateOpen) {
        if (connection.OpenFailed())
            raiseFollowOn(errInvalidConnection);
        raise(errInvalidConnection);
    }
    if (source == Source::User)
        m_scope.emplace(connection);
    try {
        m_cells = connection.engine().openCells(sql, params);
    } catch (const AppError& error) {
        qCWarning(lcAdo).noquote()
            << "query failed: error" << error.Number() << error.Description() << "-" << sql;
        throw;
    }
}

RowReader::~RowReader() = default;

bool RowReader::Next() {
    return m_cells->next();
}

int RowReader::FieldCount() const {
    return int(m_cells->columns().size());
}

int RowReader::FieldIndex(const QString& name) const {
    // The first of two equal names, as a recordset finds it.
    const std::vector<ColumnInfo>& columns = m_cells->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    raise(errItemNotFound);
}

} // namespace ado
