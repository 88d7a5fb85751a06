#include "clsDataView.h"

#include "ReportHelpers.h"
#include "ReportListView.h"

#include "app/cards/clsField.h"
#include "app/data/ConnectionErrors.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/SqlGuards.h"
#include "app/data/clsConnect.h"
#include "app/foundation/F_ACTIVEX.h"
#include "app/foundation/ValueConversions.h"
#include "platform/ado/AdoConstants.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReports, "tallybook.reports", QtWarningMsg)

namespace {

// A result column that the definition names but the query lacks.
struct MissingColumn {
    QString name;
};

bool isShown(const clsField& f) {
    return f.ShowInList != 0;
}

ado::Field fieldOrMissing(const ado::Recordset& rs, const QString& name) {
    if (!rs.hasField(name))
        throw MissingColumn{name};
    return rs.Fields(name);
}

} // namespace

void clsDataView::Init(const QString& viewName) {
    ViewName = viewName;
    LoadDefinition();
}

void clsDataView::LoadDefinition() {
    m_columns.clear();
    try {
        clsConnect cn = ConnectActivePlug();
        // The name is bound: it never becomes part of the statement.
        cn.sql = QStringLiteral("SELECT * FROM t_views WHERE view_name=?");
        ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly, {Variant(ViewName)});
        RequireOpen(rs);
        if (rs.Eof()) {
            MsgBox(QStringLiteral("view sql definitions not found in t_views"), vbExclamation);
            return;
        }
        sql_matrix = ReportText(rs, "view_sql");
        key_field = ReportText(rs, "key_field");
        ViewDescr30 = ReportText(rs, "view_descr_30");
        rs.Close();

        cn.sql = QStringLiteral("SELECT * FROM t_view_defs WHERE view_name=? ORDER BY ORDNO");
        rs = cn.OpenRecordset(ado::adOpenForwardOnly, {Variant(ViewName)});
        RequireOpen(rs);
        for (int32_t index = 1; !rs.Eof(); rs.MoveNext(), ++index) {
            auto f = std::make_shared<clsField>();
            f->ViewField = ReportText(rs, "view_field");
            f->LabelText = ReportText(rs, "LabelTxt20");
            const Variant shown = rs["ShowInList"].Value();
            if (shown.isEmptyOrNull())
                throw AppError(94, QStringLiteral("Invalid use of Null"),
                               QStringLiteral("clsDataView"));
            f->ShowInList = shown.toBool() ? vbTrue : vbFalse;
            f->ColumnNo = ReportWhole(rs, "ColumnNo");
            f->ColumnCaption = ReportText(rs, "ColumnCaption");
            f->ColumnWidth = ReportWhole(rs, "ColumnWidth");
            f->FieldRole = ReportText(rs, "field_role");
            f->Index = index;
            for (const auto& c : m_columns)
                if (c->ViewField.compare(f->ViewField, Qt::CaseInsensitive) == 0)
                    throw AppError(457,
                                   QStringLiteral("This key is already associated with an "
                                                  "element of this collection"),
                                   QStringLiteral("clsDataView"));
            m_columns.push_back(f);
        }
        rs.Close();
        cn.CloseConnection();
    } catch (const AppError& e) {
        if (!e.FollowsFailure())
            MsgBox(e.Description());
    }
}

std::shared_ptr<clsField> clsDataView::InputFieldObject(const QString& columnName) const {
    for (const auto& c : m_columns)
        if (c->ViewField == columnName)
            return c;
    return nullptr;
}

void clsDataView::SetColumnOrderMask(const QString& vfld, const Variant& order,
                                     int32_t ColumnWidth) {
    if (auto c = InputFieldObject(vfld)) {
        c->ColumnOrderMask = order;
        c->ColumnWidth = ColumnWidth;
    }
}

int clsDataView::GetFirstInOrderColumnIndex() const {
    bool anyMask = false;
    for (const auto& c : m_columns)
        anyMask = anyMask || c->ColumnOrderMask.isNumeric();
    int best = 0;
    double bestValue = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const clsField& c = *m_columns[i];
        if (anyMask && !c.ColumnOrderMask.isNumeric())
            continue;
        const double value = anyMask ? c.ColumnOrderMask.toDouble() : c.ColumnNo;
        if (best == 0 || value < bestValue) {
            best = static_cast<int>(i) + 1;
            bestValue = value;
        }
    }
    return best;
}

int clsDataView::ColumnCount() const {
    int n = 0;
    for (const auto& c : m_columns)
        n += isShown(*c) ? 1 : 0;
    return n;
}

std::shared_ptr<clsField> clsDataView::ColumnField(int32_t number) const {
    for (const auto& c : m_columns)
        if (isShown(*c) && c->ColumnNo == number)
            return c;
    return nullptr;
}

Variant clsDataView::ValueByRole(const ReportListView& lv, int row, const QString& Role) const {
    for (const auto& c : m_columns) {
        if (c->FieldRole != Role)
            continue;
        const int position =
            c->ColumnOrderMask.isNumeric() ? c->ColumnOrderMask.toInt() : c->ColumnNo;
        const QString text = position <= 1 ? lv.ItemText(row) : lv.SubItem(row, position - 1);
        return text.isEmpty() ? Variant::null() : Variant(text);
    }
    return Variant();
}

void clsDataView::ConfigureListView(ReportListView& lv) {
    lv.setView(ReportListView::lvwReport);
    lv.setLabelEdit(ReportListView::lvwManual);
    lv.setSmallIcons(&F_ACTIVEX::instance().ImgLst_16x16);
    lv.setMultiSelect(true);
    lv.setFullRowSelect(true);
    lv.setHideSelection(false);

    std::vector<std::shared_ptr<clsField>> ordered;
    int32_t next = 0;
    while (!m_columns.empty()) {
        const auto at = m_columns.begin() + (GetFirstInOrderColumnIndex() - 1);
        if (isShown(**at))
            (*at)->ColumnNo = ++next;
        ordered.push_back(*at);
        m_columns.erase(at);
    }
    m_columns = std::move(ordered);

    lv.ClearColumnHeaders();
    for (const auto& c : m_columns)
        if (isShown(*c))
            lv.AddColumnHeader(c->ColumnCaption, c->ColumnWidth, ReportListView::lvwColumnLeft,
                               Variant(c->FieldRole));
}

void clsDataView::ClearSqlParameters() {
    colParams.clear();
}

void clsDataView::AddSqlParameter(const std::shared_ptr<clsSqlParam>& objParam) {
    colParams.push_back(objParam);
}

int clsDataView::ParseSqlParameters() {
    const QString provider = gActivePlug ? gActivePlug->Provider : QString();
    view_sql = SqlTemplate::Apply(sql_matrix, colParams,
                                  ado::dialectOf(ado::ConnectionParams::engineFor(provider)));
    return 0;
}

bool clsDataView::statementFor(const QString& OrderBy, const QString& where,
                               ado::SqlCondition* out) {
    // The sort column comes from the report list's key column or a caller:
    // only a plain column name may stand there.
    if (!OrderBy.isEmpty() && !SqlGuards::IsIdentifier(OrderBy)) {
        MsgBox(QStringLiteral("The report cannot be sorted by \"%1\": that is not a column name.")
                   .arg(OrderBy),
               vbExclamation);
        return false;
    }
    ParseSqlParameters();
    *out = view_sql;
    if (!where.isEmpty())
        out->text += QStringLiteral(" where ") + where;
    if (!OrderBy.isEmpty())
        out->text += QStringLiteral(" order by ") + OrderBy;
    return true;
}

template <typename OnCount, typename OnRow>
void clsDataView::readRows(const ado::SqlCondition& statement, OnCount&& onCount, OnRow&& onRow) {
    clsConnect cn = ConnectActivePlug();
    cn.sql = statement.text;
    qCDebug(lcReports) << "report" << ViewName << "runs" << statement.text;
    // Forward-only: rows arrive as the engine reads them, so a long report
    // shows its first rows (and the window paints) before the last is read.
    // A report reads: the database runs it where it cannot change anything.
    ado::Recordset rs = cn.OpenReadOnlyRecordset(ado::adOpenForwardOnly, statement.params);
    RequireOpen(rs);
    if (rs.Eof())
        return;
    onCount(rs.RecordCount());
    // Looked up at the first row: an empty result misses no column.
    const ado::Field key = fieldOrMissing(rs, key_field);
    std::vector<ado::Field> cells;
    const int count = ColumnCount();
    for (int n = 1; n <= count; ++n) {
        const auto c = ColumnField(n);
        cells.push_back(fieldOrMissing(rs, c ? c->ViewField : QString()));
    }
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(cells.size()));
        for (const ado::Field& f : cells)
            texts << NzString(f.Value());
        onRow(NzString(key.Value()), std::move(texts));
    }
}

template <typename OnStart, typename OnCount, typename OnRow>
bool clsDataView::runReport(const QString& OrderBy, const QString& where, OnStart&& onStart,
                            OnCount&& onCount, OnRow&& onRow) {
    if (m_columns.empty()) {
        MsgBox(QStringLiteral("Can't load List because \r\nno Columns confugured for for this "
                              "object"),
               vbExclamation);
        return false;
    }
    ado::SqlCondition statement;
    if (!statementFor(OrderBy, where, &statement))
        return false;
    onStart();
    try {
        readRows(statement, onCount, onRow);
        return true;
    } catch (const MissingColumn& m) {
        MsgBox(QStringLiteral("Error Loading Data Fields \r\nPlease check configuration for "
                              "field ") +
               m.name);
    } catch (const AppError& e) {
        MsgBox(e.Description());
    }
    return false;
}

int clsDataView::LoadToListView(ReportListView& lv, const QString& OrderBy, const QString& where,
                                const QString& Icon, const std::function<void(int)>& progress) {
    int added = 0;
    const bool loaded = runReport(
        OrderBy, where, [&] { lv.ClearItems(); },
        [&](long rows) { lv.ReserveItems(static_cast<int>(rows)); },
        [&](const QString& key, QStringList&& texts) {
            lv.AddItemCells(QStringLiteral("L") + key, std::move(texts), Icon);
            ++added;
            if (progress)
                progress(added);
        });
    // Rows added before an error stay in the list.
    lv.Flush();
    return loaded ? added : 0;
}

int clsDataView::LoadToViewItems(const QString& OrderBy, const QString& where,
                                 const QString& Icon) {
    ViewItems.clear();
    const int count = ColumnCount();
    runReport(
        OrderBy, where, [] {},
        [&](long rows) { ViewItems.reserve(static_cast<size_t>(std::max(0L, rows))); },
        [&](const QString&, QStringList&& texts) {
            auto item = std::make_shared<clsDataViewItem>();
            for (int n = 1; n <= count; ++n)
                item->AddValue(ColumnField(n)->ViewField, Variant(texts.value(n - 1)));
            ViewItems.push_back(item);
        });
    return 0;
}
