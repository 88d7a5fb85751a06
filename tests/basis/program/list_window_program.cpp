// The data object list window on its own, for a test on an X server: makes a
// fresh main database of the program's layout in $TALLYBOOK_HOME, opens the
// window on the profession list and says "ready". After rows are added to
// the list and when the window closes it prints every row it shows
// ("row key|text|...") and every stored row ("stored id|name"); then ends.
#include "ProgramDatabase.h"

#include "app/basis/frmListDataObject.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/dbUpdate.h"
#include "app/foundation/LangTable.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTextStream>
#include <QTimer>

namespace {

// Prints what the list shows and what is stored.
class Snapshots : public QObject {
public:
    Snapshots(frmListDataObject* window, const EngineDatabase& db) : m_window(window), m_db(db) {
        // After an add, once the row is filled.
        connect(window->lvDataObjectList->model(), &QAbstractItemModel::rowsInserted, this,
                [this] { QTimer::singleShot(0, this, [this] { print(); }); });
    }

    void print() {
        QTextStream out(stdout);
        out << "snapshot\n";
        ListViewCtl* lv = m_window->lvDataObjectList;
        for (int i = 1; i <= lv->ListItems().Count(); ++i) {
            ListItem* item = lv->ListItems().Item(Variant(int32_t(i)));
            QStringList cells{item->Key(), item->Text()};
            for (int c = 1; c < lv->ColumnHeaders().Count(); ++c)
                cells << item->SubItems(c);
            out << "row " << cells.join(QLatin1Char('|')) << "\n";
        }
        for (const QString& row : m_db.rows(
                 QStringLiteral("SELECT prof_id, prof_name FROM t_profession ORDER BY prof_id")))
            out << "stored " << row << "\n";
        out.flush();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Close)
            print();
        return false;
    }

private:
    frmListDataObject* m_window;
    const EngineDatabase& m_db;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString home = qEnvironmentVariable("TALLYBOOK_HOME");
    if (home.isEmpty() || !QDir(home).exists()) {
        QTextStream(stderr) << "TALLYBOOK_HOME must name an existing folder\n";
        return 2;
    }
    LOAD_DEFALT();
    EngineDatabase db;
    db.create(DbEngine::File, QDir(home).filePath(QStringLiteral("main.db")));
    SupplyTables(db);
    UseAsMainDatabase(db);
    if (!UpgradeDatabaseSchema()) {
        QTextStream(stderr) << "the database could not be prepared\n";
        return 1;
    }
    db.execAll({
        QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, salary) VALUES (1, 'Baker', "
                       "100)"),
        QStringLiteral("INSERT INTO t_profession (prof_id, prof_name, salary) VALUES (2, 'Clerk', "
                       "200)"),
    });
    frmListDataObject* window = frmListDataObject::Load();
    Snapshots snapshots(window, db);
    window->installEventFilter(&snapshots);
    QObject::connect(window, &QObject::destroyed, &app, &QApplication::quit);
    window->show();
    window->Init(QStringLiteral("t_profession"), QStringLiteral("prof_id"));
    QTextStream(stdout) << "ready\n" << Qt::flush;
    return app.exec();
}
