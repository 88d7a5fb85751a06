#pragma once

#include "platform/ado/SqlCondition.h"
#include "platform/ado/SqlTokenizer.h"
#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class clsConnect;

// A report of the report list (t_views).
struct ReportListRow {
    QString view_name;
    QString key_field;
    QString view_descr_30;
};

// A report's own row (t_views).
struct ReportViewRow {
    QString view_sql;
    QString key_field;
    QString view_descr_30;
};

// One column of a report (t_view_defs). Texts read Null as empty; numbers
// read Null or a non-number as 0.
struct ReportColumnRow {
    QString view_field;
    QString LabelTxt20;
    // As stored: Null is the caller's to refuse.
    Variant ShowInList;
    int32_t ColumnNo = 0;
    QString ColumnCaption;
    int32_t ColumnWidth = 0;
    QString field_role;
};

// One parameter of a report (t_view_params), read as a column row is.
struct ReportParamRow {
    QString param_name;
    int32_t ctl_type = 0;
    int32_t field_type = 0;
    QString LabelTxt20;
    int32_t max_length = 0;
    QString sql_select;
    QString key_field;
    QString val_field;
    int32_t ctl_left = 0;
    int32_t ctl_top = 0;
    int32_t ctl_width = 0;
    int32_t ctl_height = 0;
    int32_t lbl_left = 0;
    int32_t lbl_top = 0;
    int32_t lbl_width = 0;
    int32_t lbl_height = 0;
};

// The report definitions and the rows of a report, on the active connection
// descriptor (made with the default settings when there is none yet). A
// store connects at its first read and keeps that connection until it goes.
// Report names are bound, never part of a statement. Errors reach the
// caller; after a failed connection, which has shown why, they follow that
// failure.
class ReportStore {
public:
    // A result column the definition names but the report's query lacks.
    struct MissingColumn {
        QString name;
    };

    // The dialect of the active descriptor's engine (that of no engine
    // when there is no descriptor yet).
    static ado::SqlDialect Dialect();

    ReportStore();
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // The reports of group 1 in view_no order.
    std::vector<ReportListRow> ListedReports();
    // The report's own row; nothing when it is not stored.
    std::optional<ReportViewRow> View(const QString& viewName);
    // The report's columns in ORDNO order.
    std::vector<ReportColumnRow> Columns(const QString& viewName);
    // The report's parameters in the order they are stored.
    std::vector<ReportParamRow> Params(const QString& viewName);

    // Runs a report's statement where it can only read, forward only, so
    // that the first rows arrive before the last is read. For a result that
    // has rows, onCount hears how many the engine knows of, then onRow hears
    // every row's key text and its columns' texts in the order asked (Null
    // reads as empty). A key or column the result lacks raises
    // MissingColumn before the first row.
    void ReadRows(const ado::SqlCondition& statement, const QString& keyField,
                  const QStringList& columns, const std::function<void(long)>& onCount,
                  const std::function<void(const QString&, QStringList&&)>& onRow);

private:
    clsConnect& connection();

    std::unique_ptr<clsConnect> m_cn;
};
