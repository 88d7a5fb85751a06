// The search window over 1,000,000 links, from the click on Find to the
// filled result list (a word of the name in names and notes, and a month;
// then a text alone in names and notes, found once and 11,111 times), on the
// embedded file and (when a test server is set) on the server; beside each,
// the plain statement of the same criteria (a LIKE over every link, as the
// search read before its text index) read raw through the data layer
// without filling a list.
#include "app/docmodel/LinkSearchSql.h"
#include "app/docmodel/lvPwCtl.h"
#include "app/foundation/LangTable.h"
#include "app/search/ILinkFindHost.h"
#include "app/search/LinkFindForm.h"
#include "app/search/LinkFindWindows.h"
#include "app/users/CurrentUser.h"
#include "app/widgets/SlicedListFill.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "bench/BenchEngines.h"
#include "bench/TimeKeepingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// An unset, non-numeric or non-positive variable gives the full million. A smaller count also
// changes the rows each search finds.
int linkCount() {
    const int n = qEnvironmentVariableIntValue("TALLYBOOK_BENCH_LINKS");
    return n > 0 ? n : 1000000;
}

// Names are "Document " and the link's number, so this matches each number that begins with 12: 1
// + 10 + 100 + 1,000 + 10,000 = 11,111 in a million, before the month narrows them.
const QString kWord = QStringLiteral("ument 12");
// The month as typed into the form; raw() has the same month as fixed dates, so the two must be
// changed together.
const QString kFrom = QStringLiteral("01-03-2024");
const QString kTo = QStringLiteral("31-03-2024");

// Gives the search window a host with no folder tree and no action of its own, so that a run needs
// no main window.
class NoHost : public ILinkFindHost {
public:
    TreeCtl* MainFolderTree() override { return nullptr; }
    void GoToLink(const Variant&, const QString&) override {}
    void CopyLinks(lvPwCtl&) override {}
    void LinksDeleted() override {}
    void PopupMenu(const QString&, const QPoint&) override {}
};

BenchEngine g_file;
BenchEngine g_server;
// Rows found by the last pass, keyed by benchmark name: click() and raw() write it, and main()
// reads it for the printed lines after the runs.
std::map<QString, int> g_rows;

// Handed to PrepareBenchEngines to load the test data. The folders are numbered 1 to 50 because
// the links below pick theirs as i % 50 + 1.
void fill(const BenchEngine& e) {
    ado::Connection cn;
    cn.Open(e.params);
    for (int f = 1; f <= 50; ++f)
        cn.Execute(QStringLiteral("INSERT INTO T_FOLDERS (FOLDER_ID, FOLDER_NAME) VALUES (?, ?)"),
                   {Variant(int32_t(f)), Variant(QStringLiteral("Folder %1").arg(f))});
    // Spreads the links over 365 days from 1 January 2024, in the wording each engine takes. Link
    // 12105 has remainder 60 and so falls on 1 March; remainders 60 to 90 make up the month
    // searched for.
    const QString date =
        e.server ? QStringLiteral("timestamp '2024-01-01 08:30' + (i % 365) * interval '1 day'")
                 : QStringLiteral("DateAdd(d, i % 365, '2024/01/01 08:30')");
    // In parts, so that no one statement runs into the server's time limit.
    const int total = linkCount();
    constexpr int kPart = 100000;
    // Both ends of a part are included: 250,000 links go in as 1 to 100,000, 100,001 to 200,000
    // and 200,001 to 250,000.
    for (int first = 1; first <= total; first += kPart) {
        const int last = std::min(total, first + kPart - 1);
        // The recursive query counts from first to last and makes one link per number. Link 7 gets
        // folder 8, "Document 7", user0 and PC1. No note is written, so the matches come from the
        // names.
        cn.Execute(
            QStringLiteral(
                "INSERT INTO T_LINKS (LINK_ID, FOLDER_ID, NAME, PATH, "
                "DATE_OPEN, UserName, MACHINE, SHARED) "
                "WITH RECURSIVE n(i) AS (SELECT CAST(? AS INT) UNION ALL SELECT i + 1 FROM n "
                "WHERE i < ?) "
                "SELECT i, i % 50 + 1, 'Document ' || i, '/srv/docs/f' || "
                "(i % 50) || '/doc' || i || '.doc', ") +
                date + QStringLiteral(", 'user' || (i % 7), 'PC' || (i % 3), 0 FROM n"),
            {Variant(int32_t(first)), Variant(int32_t(last))});
    }
    // Folders 1 to 4 hold 4 links in every 50, which makes 80,000 index rows for a million links.
    cn.Execute(QStringLiteral("INSERT INTO T_LINK_INDEX (LINK_ID, KEY_ID) SELECT LINK_ID, "
                              "FOLDER_ID FROM T_LINKS WHERE FOLDER_ID < 5"));
}

// A text alone, as the user types it.
struct TextOnly {
    const char* name;
    const char* text;
};
// The first text fits link 654321 alone, and nothing when fewer links are loaded. The second fits
// each number that begins with 99, again 11,111 in a million.
const TextOnly kTextOnly[] = {{"TextOnce", "ument 654321"}, {"TextMany", "ent 99"}};

// Opens the search window on the given engine with the word and the month filled in. The engine
// and gDbKind are set first, so that the window opens on the right database.
LinkFindForm* window(const BenchEngine& e) {
    UseBenchEngine(e);
    gDbKind = e.server ? 2 : 1;
    // Static, so one host serves every window and lives until the program ends.
    static std::shared_ptr<ILinkFindHost> host = std::make_shared<NoHost>();
    RegisterLinkFindHost(host);
    LinkFindForm* form = ShowLinkFindWindow(2);
    // An administrator sees every link.
    gUserRole = 1;
    form->Find_STRING->setText(kWord);
    form->DATE_FR->setText(kFrom);
    form->DATE_TO->setText(kTo);
    return form;
}

// Find clicked on the word and the month, or on a text alone in names and notes.
void click(benchmark::State& state, const BenchEngine& e, const QString& name,
           const char* text = nullptr) {
    LinkFindForm* form = window(e);
    // window() has already typed the word and the month, so a text alone must clear both dates or
    // the month would still narrow it.
    if (text) {
        form->Find_STRING->setText(QString::fromUtf8(text));
        form->DATE_FR->clear();
        form->DATE_TO->clear();
        form->FindInNames_chk->setChecked(true);
        form->FindInNotes_chk->setChecked(true);
    }
    for (auto _ : state) {
        // The click can return with the list only partly filled. Events are run for as long as a
        // fill is attached to the list, and only then is the count the whole result.
        form->ButFind->click();
        // To the last row: the list fills in slices.
        while (SlicedListFill::Of(form->LinkList->lvObj()))
            QCoreApplication::processEvents();
        g_rows[name] = form->LinkList->ListItems().Count();
    }
    state.counters["rows"] = g_rows[name];
    // Closing and its pending events are handled after the timed loop, so they neither count here
    // nor spill into the next benchmark.
    form->close();
    QCoreApplication::processEvents();
}

// The plain statement for these criteria, with the month or without it
// (then the LIKE alone, as a search read before the text index).
void raw(benchmark::State& state, const BenchEngine& e, const QString& name, const QString& text,
         bool month) {
    UseBenchEngine(e);
    // Opened before the loop, so connecting is not part of the time.
    ado::Connection cn;
    cn.Open(e.params);
    // The text goes in unescaped, so a percent sign, underscore or backslash in it would act as
    // part of the pattern. It is bound twice, for the name and for the note.
    const Variant pattern(u'%' + text + u'%');
    QString sql = GetLinkSearchSqlWithNote() +
                  QStringLiteral(" WHERE (T_LINKS.NAME LIKE ? ESCAPE '\\' OR T_LINKS.NOTE "
                                 "LIKE ? ESCAPE '\\')");
    ado::Params params{pattern, pattern};
    if (month) {
        // The upper bound is the first day after the month and is itself left out, so a link of 31
        // March at 08:30 still counts.
        sql += QStringLiteral(" AND T_LINKS.DATE_OPEN>=? AND T_LINKS.DATE_OPEN<?");
        params.push_back(Variant(QDate(2024, 3, 1)));
        params.push_back(Variant(QDate(2024, 4, 1)));
    }
    long rows = 0;
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(sql, cn, params, ado::adOpenForwardOnly, ado::adLockReadOnly);
        const char* columns[] = {"LINK_ID",   "FOLDER_NAME", "NAME",   "PATH",
                                 "DATE_OPEN", "USERNAME",    "MACHINE"};
        // The fields are looked up by name once per pass and then read on each row, which keeps
        // the lookup out of the row loop.
        std::vector<ado::Field> fields;
        for (const char* c : columns)
            fields.push_back(rs[QString::fromLatin1(c)]);
        rows = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            // Keeps the compiler from dropping reads whose values are not used.
            for (const ado::Field& f : fields)
                benchmark::DoNotOptimize(f.Value());
            ++rows;
        }
    }
    state.counters["rows"] = double(rows);
    g_rows[name] = int(rows);
}

} // namespace

int main(int argc, char** argv) {
    // Both variables are set before the application object and the program's own setup, so that
    // neither starts with other values.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLYBOOK_HOME", dir.path().toUtf8());
    QApplication app(argc, argv);
    LOAD_DEFALT();
    const bool server = PrepareBenchEngines(g_file, g_server, dir.path(), fill);

    struct Run {
        const char* name;
        BenchEngine* engine;
        // True goes through the window with click(), false runs the statement alone with raw().
        bool whole;
    };
    std::vector<Run> runs{{"SearchClick/File", &g_file, true},
                          {"DatabasePart/File", &g_file, false}};
    if (server) {
        runs.push_back({"SearchClick/Server", &g_server, true});
        runs.push_back({"DatabasePart/Server", &g_server, false});
    }
    for (const char* engine : {"File", "Server"}) {
        BenchEngine* e = std::string(engine) == "File" ? &g_file : &g_server;
        if (e == &g_server && !server)
            continue;
        for (const TextOnly& t : kTextOnly) {
            const std::string full = std::string(t.name) + "/" + engine;
            const QString name = QString::fromStdString(full);
            const char* text = t.text;
            // The benchmarks run only after this loop has ended, so the lambdas copy the name and
            // hold pointers only to the global engine and a string literal.
            benchmark::RegisterBenchmark(
                full.c_str(), [e, name, text](benchmark::State& s) { click(s, *e, name, text); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
            const std::string plain = "Plain" + full;
            const QString plainName = QString::fromStdString(plain);
            benchmark::RegisterBenchmark(plain.c_str(),
                                         [e, plainName, text](benchmark::State& s) {
                                             // False leaves the month out, to match the cleared
                                             // dates in click().
                                             raw(s, *e, plainName, QString::fromUtf8(text), false);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    for (const Run& r : runs) {
        const QString name = QString::fromLatin1(r.name);
        BenchEngine* e = r.engine;
        benchmark::internal::Benchmark* b =
            r.whole ? benchmark::RegisterBenchmark(
                          r.name, [e, name](benchmark::State& s) { click(s, *e, name); })
                    : benchmark::RegisterBenchmark(r.name, [e, name](benchmark::State& s) {
                          raw(s, *e, name, kWord, true);
                      });
        b->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    // Times are looked up by the names registered above, so the prefixes must stay the same in
    // both places. A benchmark with no time kept, such as one filtered out on the command line,
    // gets no summary line.
    const std::map<std::string, double> times = RunBenchmarksKeepingTimes(&argc, argv);
    for (const char* engine : {"File", "Server"})
        for (const TextOnly& t : kTextOnly) {
            const std::string full = std::string(t.name) + "/" + engine;
            const auto indexed = times.find(full);
            const auto plain = times.find("Plain" + full);
            if (indexed != times.end() && plain != times.end())
                std::printf("%s: \"%s\" in names and notes, click to filled list %.1f ms, the "
                            "plain statement alone %.1f ms, %d rows; goal under 100 ms\n",
                            full.c_str(), t.text, indexed->second, plain->second,
                            g_rows[QString::fromStdString(full)]);
        }
    for (const char* engine : {"File", "Server"}) {
        const std::string e(engine);
        const auto whole = times.find("SearchClick/" + e);
        const auto db = times.find("DatabasePart/" + e);
        if (whole == times.end() || db == times.end())
            continue;
        std::printf("%s: click to filled list %.1f ms (the plain statement alone on an open "
                    "connection %.1f ms), %d rows; goal under 500 ms\n",
                    engine, whole->second, db->second,
                    g_rows[QStringLiteral("SearchClick/") + QString::fromLatin1(engine)]);
    }
    // Comes last, after every run and printed line, and is called even when no server runs were
    // registered.
    DropBenchServer(g_server);
    return 0;
}
