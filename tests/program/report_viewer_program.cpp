// The report list and viewer on a fixture database, for the test that drives
// them as a user would: a file database with four links and two reports,
// the report list opened as the main window's Reports command opens it, and
// a launcher that prints the workbook it is asked to show instead of
// starting a spreadsheet program.
#include "EngineDatabase.h"
#include "ProgramDatabase.h"

#include "RecordingLauncher.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/reports/frm_ReportList.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>

namespace {

class PrintingLauncher : public RecordingLauncher {
public:
    // Answers true without calling the base class, so the caller sees a successful start although
    // no program is run here.
    bool openUrl(const QUrl& url) override {
        const QString path = url.toLocalFile();
        QTextStream out(stdout);
        out << "shown: " << path << "\n";
        out.flush();
        return true;
    }
};

// Inserts into the link and view tables, so main calls it only after the schema upgrade has
// succeeded.
void fill(const EngineDatabase& db) {
    // Profession 3 has two links, so choosing it leaves Minutes and Contract, while 2 and 1 leave
    // one each. The apostrophe in O'Brien memo goes in as a bound value and cannot end the SQL
    // text.
    const struct {
        const char* name;
        QDate opened;
        int profession;
    } links[] = {{"Minutes", QDate(2008, 2, 15), 3},
                 {"Contract", QDate(2008, 3, 5), 3},
                 {"Letter", QDate(2008, 4, 10), 2},
                 {"O'Brien memo", QDate(2008, 3, 20), 1}};
    int id = 0;
    for (const auto& l : links)
        db.exec(QStringLiteral("INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, DATE_OPEN, "
                               "profession) VALUES (?, 1, ?, ?, ?)"),
                {Variant(int32_t(++id)), Variant(l.name), Variant(QDateTime(l.opened, QTime(0, 0))),
                 Variant(int32_t(l.profession))});
    // The part in braces depends on the profession parameter. LINK_ID > 0 stands before it so that
    // its AND has a condition to follow. all_links takes no parameter.
    const struct {
        const char* view;
        const char* sql;
        const char* description;
        int order;
    } views[] = {
        {"links_by_profession",
         "SELECT LINK_ID, NAME, DATE_OPEN FROM T_LINKS WHERE LINK_ID > 0"
         "{ AND profession = %profession}",
         "Links by profession", 1},
        {"all_links", "SELECT LINK_ID, NAME, DATE_OPEN FROM T_LINKS", "All links", 2},
    };
    for (const auto& v : views) {
        db.exec(
            QStringLiteral("INSERT INTO t_views (view_name, view_sql, key_field, "
                           "view_descr_30, view_group, view_no) VALUES (?, ?, 'LINK_ID', ?, "
                           "1, ?)"),
            {Variant(v.view), Variant(v.sql), Variant(v.description), Variant(int32_t(v.order))});
        // LINK_ID is selected and named as the key field but gets no column row here.
        const char* columns[][2] = {{"NAME", "Name"}, {"DATE_OPEN", "Opened"}};
        // c counts from 0, while ColumnNo and ORDNO are stored from 1: NAME gets 1 and DATE_OPEN
        // gets 2.
        for (int c = 0; c < 2; ++c)
            db.exec(QStringLiteral("INSERT INTO t_view_defs (view_name, view_field, LabelTxt20, "
                                   "ShowInList, ColumnNo, ColumnCaption, ColumnWidth, ORDNO) "
                                   "VALUES (?, ?, ?, 1, ?, ?, 2500, ?)"),
                    {Variant(v.view), Variant(columns[c][0]), Variant(columns[c][1]),
                     Variant(int32_t(c + 1)), Variant(columns[c][1]), Variant(int32_t(c + 1))});
    }
    // param_name has to equal the name after the percent sign in the view's SQL.
    db.exec(QStringLiteral("INSERT INTO t_view_params (view_name, param_name, ctl_type, "
                           "field_type, LabelTxt20, max_length, ctl_left, ctl_top, ctl_width, "
                           "ctl_height, lbl_left, lbl_top, lbl_width, lbl_height) VALUES "
                           "('links_by_profession', 'profession', 1, 2, 'Profession', 0, 1300, "
                           "60, 1200, 300, 100, 60, 1100, 300)"));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    LOAD_DEFALT();
    // Set before the report list opens, so a workbook shown from it reaches the printing launcher.
    desktop::setLauncher(std::make_unique<PrintingLauncher>());
    EngineDatabase db;
    db.create(DbEngine::File, QDir(qEnvironmentVariable("TALLYBOOK_HOME")).filePath("main.db"));
    SupplyTables(db);
    UseAsMainDatabase(db);
    // A failed upgrade ends the program here, before fill can insert into tables that may not be
    // there.
    if (!UpgradeDatabaseSchema()) {
        QTextStream(stderr) << "the fixture database was not made\n";
        return 1;
    }
    fill(db);
    frm_ReportList::ShowReports(nullptr);
    return app.exec();
}
