// The floor of the roads: a bare Qt window doing what the program's road does
// at the least cost, on the same database.
//   road_floor tree DB EXTENSION  a window with the folder tree (start-up)
//   road_floor list DB EXTENSION  a folder list left and a link list right:
//       a click on the first folder reads its links with the program's
//       SELECT; a double click on a link opens a dialog with its row.
// Prints the screen points to click once shown: "folder X Y" and "row X Y".
//   road_floor xlsx DB EXTENSION OUT  the first folder's links written to a
//       workbook straight through the spreadsheet library (the export's floor);
//       prints the milliseconds from the open database to the saved workbook.
#include "bench/LinkListFloor.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct Db {
    sqlite3* db = nullptr;
    Db(const char* path, const char* extension) {
        sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_enable_load_extension(db, 1);
        sqlite3_load_extension(db, extension, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db); }
    // Each row's columns as texts.
    template <class Row> void each(const char* sql, long long bound, Row row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            return;
        }
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_int64(st, 1, bound);
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    }
};

QString text(sqlite3_stmt* st, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

class Links : public QAbstractTableModel {
public:
    std::vector<std::array<QString, 6>> rows;
    std::vector<long long> ids;
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex&) const override { return 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return rows[size_t(index.row())][size_t(index.column())];
    }
    void load(Db& db) {
        beginResetModel();
        rows.clear();
        ids.clear();
        db.each("SELECT LINK_ID, NO, NAME, PATH, DATE_OPEN, UserName, MACHINE FROM T_LINKS "
                "WHERE FOLDER_ID=? AND HeadPage Is Null",
                1, [this](sqlite3_stmt* st) {
                    ids.push_back(sqlite3_column_int64(st, 0));
                    rows.push_back({text(st, 1), text(st, 2), text(st, 3), text(st, 4), text(st, 5),
                                    text(st, 6)});
                });
        endResetModel();
    }
};

void card(QWidget* parent, Db& db, long long id) {
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Floor card"));
    auto* form = new QFormLayout(dialog);
    db.each("SELECT NO, NAME, PATH, DATE_OPEN, MACHINE, NOTE FROM T_LINKS WHERE LINK_ID=?", id,
            [&](sqlite3_stmt* st) {
                for (int c = 0; c < 5; ++c)
                    form->addRow(QString::number(c), new QLineEdit(text(st, c)));
                form->addRow(QStringLiteral("note"), new QPlainTextEdit(text(st, 5)));
            });
    dialog->show();
}

void tellPoint(const char* what, QWidget* w, QPoint at) {
    const QPoint p = w->mapToGlobal(at);
    std::printf("%s %d %d\n", what, p.x(), p.y());
    std::fflush(stdout);
}

} // namespace

// The export's floor: the rows read, then written as the export writes them.
int writeWorkbook(Db& db, const char* out) {
    std::vector<std::array<QString, 2>> rows;
    db.each("SELECT NAME, PATH FROM T_LINKS WHERE FOLDER_ID=? AND HeadPage Is Null "
            "ORDER BY LINK_ID",
            1, [&](sqlite3_stmt* st) {
                rows.push_back({text(st, 0), text(st, 1)});
            });
    WriteLinkListFloor(
        out, "Tallybook Report for folder: A big folder", int(rows.size()),
        [&](int i) { return rows[size_t(i - 1)][0]; },
        [&](int i) { return rows[size_t(i - 1)][1]; }, [](int) { return 0.0; });
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "xlsx") == 0) {
        Db db(argv[2], argv[3]);
        const auto start = std::chrono::steady_clock::now();
        const int code = writeWorkbook(db, argv[4]);
        std::printf("%.3f\n", std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
        return code;
    }
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString mode = QString::fromUtf8(argv[1]);
    Db db(argv[2], argv[3]);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Road floor"));
    window.resize(1270, 990);
    if (mode == QLatin1String("tree")) {
        auto* tree = new QTreeWidget;
        tree->setHeaderHidden(true);
        std::unordered_map<long long, QTreeWidgetItem*> items;
        std::vector<std::pair<QTreeWidgetItem*, long long>> fathers;
        auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Files")});
        db.each("SELECT FOLDER_ID, FATHER_ID, FOLDER_NAME FROM T_FOLDERS", 0,
                [&](sqlite3_stmt* st) {
                    auto* item = new QTreeWidgetItem({text(st, 2)});
                    items[sqlite3_column_int64(st, 0)] = item;
                    fathers.emplace_back(item, sqlite3_column_type(st, 1) == SQLITE_NULL
                                                   ? 0
                                                   : sqlite3_column_int64(st, 1));
                });
        for (auto& [item, father] : fathers) {
            auto it = items.find(father);
            (it == items.end() ? root : it->second)->addChild(item);
        }
        root->sortChildren(0, Qt::AscendingOrder);
        root->setExpanded(true);
        window.setCentralWidget(tree);
        window.show();
        return app.exec();
    }
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    auto* folders = new QListWidget;
    folders->addItem(QStringLiteral("Big folder"));
    folders->setFixedWidth(390);
    auto* links = new Links;
    auto* view = new QTableView;
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(19);
    view->setShowGrid(false);
    view->setModel(links);
    row->addWidget(folders);
    row->addWidget(view);
    window.setCentralWidget(central);
    QObject::connect(folders, &QListWidget::itemClicked, [&] { links->load(db); });
    QObject::connect(view, &QTableView::doubleClicked, [&](const QModelIndex& index) {
        card(&window, db, links->ids[size_t(index.row())]);
    });
    window.show();
    QTimer::singleShot(500, [&] {
        tellPoint("folder", folders->viewport(),
                  folders->visualItemRect(folders->item(0)).center());
        tellPoint("row", view->viewport(), QPoint(30, 8));
    });
    return app.exec();
}
