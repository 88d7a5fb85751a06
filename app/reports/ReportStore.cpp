/*
 * Reads report definitions from the database and streams a report's own rows to callbacks. The
 * definition methods share readAll, which turns a whole result into a vector of records, while
 * ReadRows hands over one row at a time without collecting them. All queries of a store run on one
 * connection, opened at first use, and each sets that connection's sql before opening its
 * recordset.
 */
#include "ReportStore.h"

#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsConnect.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"

namespace {

QString text(const ado::Recordset& rs, const char* name) {
    return NzString(rs[name].Value());
}

// Halves go to the even neighbour.
int32_t whole(const ado::Recordset& rs, const char* name) {
    // A value that is not numeric reads as 0 instead of failing.
    const Variant v = rs[name].Value();
    return v.isNumeric() ? v.toInt() : 0;
}

ado::Field fieldOrMissing(const ado::Recordset& rs, const QString& name) {
    // The exception carries the column's name, so a caller can tell which one the result lacks.
    if (!rs.hasField(name))
        throw ReportStore::MissingColumn{name};
    return rs.Fields(name);
}

// The rows of a definition query, each read into a row record.
template <typename Row, typename Read>
std::vector<Row> readAll(clsConnect& cn, const QString& sql, const ado::Params& params, Read read) {
    // The connection is shared, so this replaces the statement of the previous query. The
    // recordset is local and every record is read out before returning, so callers never hold an
    // open one.
    cn.sql = sql;
    ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly, params);
    RequireOpen(rs);
    std::vector<Row> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows.push_back(read(rs));
    return rows;
}

} // namespace

ado::SqlDialect ReportStore::Dialect() {
    // Works without a connection: with no active descriptor the engine is chosen from an empty
    // provider name.
    const QString provider = gActivePlug ? gActivePlug->Provider : QString();
    return ado::dialectOf(ado::ConnectionParams::engineFor(provider));
}

ReportStore::ReportStore() = default;
// unique_ptr needs the complete clsConnect to delete it, and this file includes its definition.
ReportStore::~ReportStore() = default;

clsConnect& ReportStore::connection() {
    // The first query pays for connecting; later ones get the same object back.
    if (!m_cn) {
        m_cn = std::make_unique<clsConnect>();
        ConnectActive(*m_cn);
    }
    return *m_cn;
}

std::vector<ReportListRow> ReportStore::ListedReports() {
    return readAll<ReportListRow>(
        connection(), QStringLiteral("select * from t_views where view_group=1 order by [view_no]"),
        {}, [](const ado::Recordset& rs) {
            // The values fill the record by position, so their order must follow its members.
            // Swapping two texts would still compile and mix up the fields.
            return ReportListRow{text(rs, "view_name"), text(rs, "key_field"),
                                 text(rs, "view_descr_30")};
        });
}

std::optional<ReportViewRow> ReportStore::View(const QString& viewName) {
    const std::vector<ReportViewRow> rows = readAll<ReportViewRow>(
        connection(), QStringLiteral("SELECT * FROM t_views WHERE view_name=?"),
        {Variant(viewName)}, [](const ado::Recordset& rs) {
            return ReportViewRow{text(rs, "view_sql"), text(rs, "key_field"),
                                 text(rs, "view_descr_30")};
        });
    // An unknown name gives nullopt, which differs from a report whose fields are empty; if
    // several rows match, the first one read is used.
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

std::vector<ReportColumnRow> ReportStore::Columns(const QString& viewName) {
    return readAll<ReportColumnRow>(
        connection(), QStringLiteral("SELECT * FROM t_view_defs WHERE view_name=? ORDER BY ORDNO"),
        {Variant(viewName)}, [](const ado::Recordset& rs) {
            return ReportColumnRow{text(rs, "view_field"),    text(rs, "LabelTxt20"),
                                   rs["ShowInList"].Value(),  whole(rs, "ColumnNo"),
                                   text(rs, "ColumnCaption"), whole(rs, "ColumnWidth"),
                                   text(rs, "field_role")};
        });
}

std::vector<ReportParamRow> ReportStore::Params(const QString& viewName) {
    return readAll<ReportParamRow>(connection(),
                                   QStringLiteral("select * from t_view_params where view_name=?"),
                                   {Variant(viewName)}, [](const ado::Recordset& rs) {
                                       // Assigned by member name, so the order of these lines is
                                       // free, unlike in the positional records above. A position
                                       // or size that is not numeric arrives as 0.
                                       ReportParamRow p;
                                       p.param_name = text(rs, "param_name");
                                       p.ctl_type = whole(rs, "ctl_type");
                                       p.field_type = whole(rs, "field_type");
                                       p.LabelTxt20 = text(rs, "LabelTxt20");
                                       p.max_length = whole(rs, "max_length");
                                       p.sql_select = text(rs, "sql_select");
                                       p.key_field = text(rs, "key_field");
                                       p.val_field = text(rs, "val_field");
                                       p.ctl_left = whole(rs, "ctl_left");
                                       p.ctl_top = whole(rs, "ctl_top");
                                       p.ctl_width = whole(rs, "ctl_width");
                                       p.ctl_height = whole(rs, "ctl_height");
                                       p.lbl_left = whole(rs, "lbl_left");
                                       p.lbl_top = whole(rs, "lbl_top");
                                       p.lbl_width = whole(rs, "lbl_width");
                                       p.lbl_height = whole(rs, "lbl_height");
                                       return p;
                                   });
}

void ReportStore::ReadRows(const ado::SqlCondition& statement, const QString& keyField,
                           const QStringList& columns, const std::function<void(long)>& onCount,
                           const std::function<void(const QString&, QStringList&&)>& onRow) {
    // onCount runs once, before the first row, and not at all for an empty result. onRow then runs
    // for each record in turn. Both are called while the recordset is still open.
    clsConnect& cn = connection();
    cn.sql = statement.text;
    ado::Recordset rs = cn.OpenReadOnlyRecordset(ado::adOpenForwardOnly, statement.params);
    RequireOpen(rs);
    if (rs.Eof())
        return;
    onCount(rs.RecordCount());
    // Looked up at the first row: an empty result misses no column.
    const ado::Field key = fieldOrMissing(rs, keyField);
    std::vector<ado::Field> cells;
    cells.reserve(static_cast<size_t>(columns.size()));
    // All columns are resolved before the first onRow, so a missing one throws after the count but
    // before any row is delivered. The fields are looked up once and read the current record each
    // time, which spares a search by name per cell.
    for (const QString& column : columns)
        cells.push_back(fieldOrMissing(rs, column));
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(cells.size()));
        for (const ado::Field& f : cells)
            texts << NzString(f.Value());
        // The texts follow the order of the requested columns, without the key unless it is among
        // them. The list is built anew for each record, so the callback may take it over.
        onRow(NzString(key.Value()), std::move(texts));
    }
}
