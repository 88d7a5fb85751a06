// Loading the link custom fields and their value lists into the list cache
// at start-up, on each engine: 20 list fields, each list 10,000 entries read
// from a table of its own.
#include "app/cards/FieldDefs.h"
#include "app/cards/clsListBuffer.h"
#include "app/data/ConnectionGlobals.h"
#include "app/data/clsConnect.h"
#include "app/foundation/LangTable.h"
#include "platform/ado/AdoConstants.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchEngines.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A box would wait for a click nobody gives: its text goes to the error output.
class PrintingPresenter : public ui::Presenter {
public:
    int showMessage(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        return vbOK;
    }
    QString showInput(const ui::InputRequest&) override { return QString(); }
};

constexpr int kLists = 20;
constexpr int kEntries = 10000;

BenchEngine g_file;
BenchEngine g_server;

void fill(BenchEngine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    cn.BeginTrans();
    cn.Execute(QStringLiteral("DELETE FROM t_field_defs WHERE [TABLE]='T_LINKS'"));
    for (int l = 1; l <= kLists; ++l) {
        const QString table = QStringLiteral("t_list%1").arg(l);
        cn.Execute(
            QStringLiteral("CREATE TABLE %1 (id INT NOT NULL, name nvarchar(50) NULL)").arg(table));
        for (int i = 1; i <= kEntries; ++i)
            cn.Execute(
                QStringLiteral("INSERT INTO %1 (id, name) VALUES (?, ?)").arg(table),
                {Variant(int32_t(i)), Variant(QStringLiteral("Entry %1 of %2").arg(i).arg(l))});
        cn.Execute(QStringLiteral("INSERT INTO t_field_defs ([TABLE], [FIELD], [ORDNO], "
                                  "[ControlType], [fieldType], [sql_select], [ValueField], "
                                  "[DescrField]) VALUES ('T_LINKS', ?, ?, 2, 2, ?, 'id', 'name')"),
                   {Variant(QStringLiteral("list%1").arg(l)), Variant(int32_t(l)),
                    Variant(QStringLiteral("SELECT id, name FROM %1 ORDER BY name").arg(table))});
    }
    cn.CommitTrans();
}

// The lists are read through the connection descriptors, as at start-up.
void preload(benchmark::State& state, const BenchEngine& e) {
    UseBenchEngine(e);
    for (auto _ : state) {
        ResetListBuffer();
        PreloadCustomFieldDefs();
        const auto lists = gListBuffer().colGrandList();
        if (lists->size() != kLists || lists->back()->Count() != kEntries)
            state.SkipWithError("the lists were not all loaded");
    }
}

// The database part alone: the same 20 queries read through the data layer,
// both columns of every row, into nothing.
void databasePart(benchmark::State& state, const BenchEngine& e) {
    UseBenchEngine(e);
    for (auto _ : state) {
        long long rows = 0;
        for (int l = 1; l <= kLists; ++l) {
            clsConnect cn;
            cn.Connect(*gActivePlug);
            cn.sql = QStringLiteral("SELECT id, name FROM t_list%1 ORDER BY name").arg(l);
            ado::Recordset rs = cn.OpenRecordset(ado::adOpenForwardOnly);
            const ado::Field key = rs[QStringLiteral("id")];
            const ado::Field text = rs[QStringLiteral("name")];
            for (; !rs.Eof(); rs.MoveNext(), ++rows) {
                benchmark::DoNotOptimize(key.Value());
                benchmark::DoNotOptimize(text.Value());
            }
        }
        if (rows != 1LL * kLists * kEntries)
            state.SkipWithError("wrong number of rows");
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    QApplication app(argc, argv);
    ui::setPresenter(std::make_unique<PrintingPresenter>());
    LOAD_DEFALT();
    const bool server = PrepareBenchEngines(g_file, g_server, dir.path(), fill);
    for (const char* engine : {"File", "Server"}) {
        const BenchEngine* e = std::string(engine) == "File" ? &g_file : &g_server;
        if (e == &g_server && !server)
            continue;
        benchmark::RegisterBenchmark((std::string("PreloadCustomFieldDefs/") + engine).c_str(),
                                     [e](benchmark::State& s) { preload(s, *e); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark((std::string("DatabasePart/") + engine).c_str(),
                                     [e](benchmark::State& s) { databasePart(s, *e); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    auto times = RunBenchmarksKeepingTimes(&argc, argv);
    for (const char* engine : {"File", "Server"}) {
        const std::string name(engine);
        const double preload = times["PreloadCustomFieldDefs/" + name];
        const double raw = times["DatabasePart/" + name];
        if (preload > 0 && raw > 0)
            std::printf("%s: field definitions and %d lists of %d entries: %.0f ms (goal under "
                        "100 ms); the database part alone: %.0f ms\n",
                        engine, kLists, kEntries, preload, raw);
    }
    DropBenchServer(g_server);
    return 0;
}
