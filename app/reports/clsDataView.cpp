/*
 * Loads a report's definition into column objects, orders and numbers them for a list, and runs
 * the report's statement into that list or into row records. Both loads go through runReport,
 * which checks that there are columns, has statementFor build and check the text, and passes the
 * rows to the load's callbacks. The loads look columns up by the numbers 1 to ColumnCount(), so a
 * stored numbering with gaps needs ConfigureListView before a load. Order masks must be set before
 * that call, because it sorts by them.
 */
#include "clsDataView.h"

#include "ReportListView.h"
#include "ReportStore.h"

#include "app/cards/clsField.h"
#include "app/data/SqlGuards.h"
#include "app/foundation/F_ACTIVEX.h"
#include "platform/core/AppError.h"
#include "platform/ui/MsgBox.h"

#include <QLoggingCategory>

// The default level is warning, so the statement runReport logs at debug level appears once
// logging rules enable it. SqlTemplate.cpp declares this category and relies on the definition
// here.
Q_LOGGING_CATEGORY(lcReports, "tallybook.reports", QtWarningMsg)

namespace {

bool isShown(const clsField& f) {
    return f.ShowInList != 0;
}

} // namespace

void clsDataView::Init(const QString& viewName) {
    ViewName = viewName;
    LoadDefinition();
}

// The columns go first, so a report that is not stored ends up with none and runReport refuses it,
// although sql_matrix, key_field and ViewDescr30 keep their earlier values.
void clsDataView::LoadDefinition() {
    m_columns.clear();
    try {
        ReportStore store;
        const std::optional<ReportViewRow> view = store.View(ViewName);
        if (!view) {
            MsgBox(QStringLiteral("view sql definitions not found in t_views"), vbExclamation);
            return;
        }
        sql_matrix = view->view_sql;
        key_field = view->key_field;
        ViewDescr30 = view->view_descr_30;
        int32_t index = 0;
        for (const ReportColumnRow& row : store.Columns(ViewName)) {
            auto f = std::make_shared<clsField>();
            f->ViewField = row.view_field;
            f->LabelText = row.LabelTxt20;
            // Null is neither shown nor hidden, so it ends the reading; the columns already in
            // m_columns stay.
            if (row.ShowInList.isEmptyOrNull())
                throw AppError(94, QStringLiteral("Invalid use of Null"),
                               QStringLiteral("clsDataView"));
            f->ShowInList = row.ShowInList.toBool() ? vbTrue : vbFalse;
            f->ColumnNo = row.ColumnNo;
            f->ColumnCaption = row.ColumnCaption;
            f->ColumnWidth = row.ColumnWidth;
            f->FieldRole = row.field_role;
            f->Index = ++index;
            // Names differing just in letter case count as duplicates, matching clsDataViewItem,
            // which could not hold both in one row.
            for (const auto& c : m_columns)
                if (c->ViewField.compare(f->ViewField, Qt::CaseInsensitive) == 0)
                    throw AppError(457,
                                   QStringLiteral("This key is already associated with an "
                                                  "element of this collection"),
                                   QStringLiteral("clsDataView"));
            m_columns.push_back(f);
        }
    } catch (const AppError& e) {
        // A failed connection has already shown its own message, so an error that merely follows
        // from it stays silent.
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
    // The column object is changed in place; a name that matches no column exactly is ignored.
    if (auto c = InputFieldObject(vfld)) {
        c->ColumnOrderMask = order;
        c->ColumnWidth = ColumnWidth;
    }
}

int clsDataView::GetFirstInOrderColumnIndex() const {
    bool anyMask = false;
    for (const auto& c : m_columns)
        anyMask = anyMask || c->ColumnOrderMask.isNumeric();
    // 0 means no candidate yet, so the first eligible column is taken whatever its value, negative
    // ones included.
    int best = 0;
    double bestValue = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const clsField& c = *m_columns[i];
        // Once one column has a mask, those without are passed over. With masks 5, none and 2 the
        // result is 3; with no masks and ColumnNo 20, 10, 10 it is 2, as the strict comparison
        // keeps the earlier of equals.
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
        // The mask takes precedence over ColumnNo. Position 1 is the item's own text and later
        // ones are sub-items counted from 1, so position 3 reads SubItem(row, 2).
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
    // Takes the first column out of m_columns until none is left: masked columns in mask order,
    // then the rest by ColumnNo. The index is at least 1 while columns remain, so the iterator is
    // valid and the loop ends.
    while (!m_columns.empty()) {
        const auto at = m_columns.begin() + (GetFirstInOrderColumnIndex() - 1);
        // Shown columns are numbered without gaps while hidden ones keep their number: 10, 20
        // (hidden), 30 become 1, 20, 2. The new number cannot disturb the sorting, as the column
        // leaves m_columns before the next search.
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
    view_sql = SqlTemplate::Apply(sql_matrix, colParams, ReportStore::Dialect());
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
    // Rebuilt at each load, so the parameters set since the last one count. The clauses below are
    // added to the copy; view_sql itself stays without them.
    ParseSqlParameters();
    *out = view_sql;
    // Added as plain text after the template, so the markers keep their order and the bound values
    // still match. A template loaded with a condition must not end in a where clause of its own.
    if (!where.isEmpty())
        out->text += QStringLiteral(" where ") + where;
    if (!OrderBy.isEmpty())
        out->text += QStringLiteral(" order by ") + OrderBy;
    // The statement is a user's design, as a value list's is, written for
    // the engine it runs on.
    if (!SqlGuards::IsSingleReadOnlySelect(out->text, ReportStore::Dialect())) {
        MsgBox(QStringLiteral("A report can only be read by a single SELECT statement that calls "
                              "the functions a report needs; the report \"%1\" was not run.")
                       .arg(ViewName) +
                   SqlGuards::RefusedCallNote(out->text),
               vbExclamation);
        return false;
    }
    // This check and the one before it read the finished text, condition and sort included, so
    // anything added to the statement belongs above them.
    if (const QString secret = SqlGuards::SecretColumnRefusal(out->text); !secret.isEmpty()) {
        MsgBox(secret + QStringLiteral(" The report \"%1\" was not run.").arg(ViewName),
               vbExclamation);
        return false;
    }
    return true;
}

// The callbacks run in the order onStart, onCount, onRow. An error can come after some rows were
// delivered, so a false result does not mean that onRow was not called.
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
    // Comes after the checks, so a refused report leaves the list's present contents alone.
    onStart();
    QStringList columns;
    const int count = ColumnCount();
    // The names are asked for in column number order, which makes text n - 1 of a row belong to
    // column n.
    for (int n = 1; n <= count; ++n) {
        const auto c = ColumnField(n);
        columns << (c ? c->ViewField : QString());
    }
    qCDebug(lcReports) << "report" << ViewName << "runs" << statement.text;
    try {
        // The temporary store lives until this statement ends, so each load has its own
        // connection, held while the rows are read.
        ReportStore().ReadRows(statement, key_field, columns, onCount, onRow);
        return true;
    } catch (const ReportStore::MissingColumn& m) {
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
    // Tells failure apart from the rows seen: an error after 20 rows gives 0, though those 20
    // remain in the list.
    return loaded ? added : 0;
}

int clsDataView::LoadToViewItems(const QString& OrderBy, const QString& where,
                                 const QString& Icon) {
    // Cleared before the checks, unlike the list in LoadToListView, so a refused report leaves no
    // records behind.
    ViewItems.clear();
    const int count = ColumnCount();
    runReport(
        OrderBy, where, [] {},
        [&](long rows) { ViewItems.reserve(static_cast<size_t>(std::max(0L, rows))); },
        [&](const QString&, QStringList&& texts) {
            auto item = std::make_shared<clsDataViewItem>();
            // LoadDefinition has refused repeated names, so AddValue does not meet its duplicate
            // error with the columns as read.
            for (int n = 1; n <= count; ++n)
                item->AddValue(ColumnField(n)->ViewField, Variant(texts.value(n - 1)));
            ViewItems.push_back(item);
        });
    return 0;
}
