// The new-list designer on a fixture database, for the test that drives it
// as a user would: a fresh file database of the program's layout, the
// designer shown on its own, and a stand-in management window that, once the
// list is created, prints what the database holds and ends the program.
#include "EngineDatabase.h"
#include "ProgramDatabase.h"

#include "app/basis/IBasisListsHost.h"
#include "app/basis/frm_BasisAddNewList.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

namespace {

class ListsHost : public QObject, public IBasisListsHost {
public:
    explicit ListsHost(const EngineDatabase& db) : m_db(db) {}
    void ReloadBasisLists() override {
        QTextStream out(stdout);
        out << "columns: " << m_db.columns(QStringLiteral("t_colors")).join(QLatin1Char(','))
            << "\n";
        out << "list: "
            << m_db.rows(QStringLiteral("SELECT [TABLE], table_description, PrimaryKeyField, "
                                        "DescriptionField, Incrementation FROM t_table_defs "
                                        "WHERE [TABLE]='t_colors'"))
                   .join(QLatin1Char(';'))
            << "\n";
        for (const QString& row :
             m_db.rows(QStringLiteral("SELECT [FIELD], ORDNO, ControlType, sql_select, "
                                      "ValueField, DescrField FROM t_field_defs WHERE "
                                      "[TABLE]='t_colors' ORDER BY ORDNO")))
            out << "field: " << row << "\n";
        out.flush();
        QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
    }
    void UpdateLabelCaption(const QString&, const QString&) override {}

private:
    const EngineDatabase& m_db;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    LOAD_DEFALT();
    EngineDatabase db;
    db.create(DbEngine::File, QDir(qEnvironmentVariable("TALLYBOOK_HOME")).filePath("main.db"));
    SupplyTables(db);
    UseAsMainDatabase(db);
    if (!UpgradeDatabaseSchema()) {
        QTextStream(stderr) << "the fixture database was not made\n";
        return 1;
    }
    ListsHost host(db);
    auto* designer = new frm_BasisAddNewList;
    designer->frmCallForm = &host;
    designer->show();
    return app.exec();
}
