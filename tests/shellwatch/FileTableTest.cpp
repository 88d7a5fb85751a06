// The watcher's flat table of files by path and by identity, held against a
// plain map through many puts and removes.

#include "TallybookTest.h"

#include "platform/inotify/FileTable.h"

#include <algorithm>
#include <map>
#include <random>

namespace {

using fswatch::FileTable;
using Entry = FileTable::Entry;

std::vector<QString> sorted(std::vector<QString> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The table answers as the map does for every path and identity it held.
void expectSame(const FileTable& table, const std::map<QString, Entry>& model) {
    ASSERT_EQ(table.Size(), model.size());
    std::map<QString, Entry> seen;
    table.ForEach([&](const QString& path, const Entry& e) { seen[path] = e; });
    ASSERT_EQ(seen.size(), model.size());
    for (const auto& [path, e] : model) {
        SCOPED_TRACE(path.toStdString());
        Entry found;
        ASSERT_TRUE(table.Find(path, found));
        EXPECT_EQ(found.id, e.id);
        EXPECT_EQ(found.handle, e.handle);
        EXPECT_EQ(seen[path].handle, e.handle);
        std::vector<QString> sameId;
        for (const auto& [p, o] : model)
            if (o.id == e.id)
                sameId.push_back(p);
        EXPECT_EQ(sorted(table.PathsOf(e.id)), sameId);
    }
}

TEST(FileTableTest, PathsAndIdentitiesReadBackThroughPutsRemovesAndFolders) {
    FileTable table;
    std::map<QString, Entry> model;
    std::mt19937 rng(7);
    // Few folders and names, so that names repeat across folders, puts
    // replace and identities collide; handles short, long and none.
    // Handles as the system gives them (a type in four bytes, then the file
    // system's bytes; a letter is added to each), kept in the record or aside.
    const auto typed = [](int32_t type, QByteArray rest) {
        return QByteArray(reinterpret_cast<const char*>(&type), sizeof type) + rest;
    };
    const std::vector<QByteArray> handles = {
        QByteArray(),                           // none
        typed(1, QByteArray(7, '\x01')),        // ext4's
        typed(1, QByteArray(9, '\x01')),        // the most a record holds
        typed(1, QByteArray(10, '\x01')),       // a byte more
        typed(0x4d, QByteArray(19, '\x02')),    // btrfs's
        typed(255, QByteArray()),               // a type alone
        typed(256, QByteArray(2, '\x03')),      // a type above a byte, short
        typed(-1, QByteArray(6, '\x04')),       // a negative type
        typed(0x10000, QByteArray(20, '\x05')), // long with a wide type
        QByteArray(2, 'x'),                     // shorter than a type
        QByteArray(59, 'y'),                    // long, no type
    };
    const auto pathOf = [&](int n) {
        return QStringLiteral("/d%1/sub%2/same %3.txt").arg(n % 7).arg(n % 3).arg(n % 50);
    };
    for (int step = 0; step < 20000; ++step) {
        // Now and then the room left unused goes, with names dead and live.
        if (step % 4999 == 4998)
            table.Compact();
        const int n = int(rng() % 400);
        const QString path = pathOf(n);
        if (rng() % 3 == 0) {
            EXPECT_EQ(table.Remove(path), model.erase(path) == 1);
            continue;
        }
        const QByteArray& handle = handles[rng() % handles.size()];
        const Entry e{{uint64_t(1 + rng() % 2), uint64_t(1 + rng() % 120)},
                      handle.isEmpty() ? handle : handle + char('a' + n % 26)};
        table.Put(path, e);
        model[path] = e;
    }
    expectSame(table, model);
    table.Compact();
    expectSame(table, model);
    Entry none;
    EXPECT_FALSE(table.Find(QStringLiteral("/d1/sub1/other.txt"), none));
    EXPECT_FALSE(table.Find(QStringLiteral("/nowhere/same 1.txt"), none));
    EXPECT_TRUE(table.PathsOf({9, 9}).empty());

    // A folder's files at any depth, and no file of a folder that only
    // begins with its name.
    table.Put(QStringLiteral("/d10/x.txt"), {{1, 1}, {}});
    std::vector<QString> inside;
    for (const auto& [path, e] : model)
        if (path.startsWith(QStringLiteral("/d1/")))
            inside.push_back(path);
    EXPECT_EQ(sorted(table.Inside(QStringLiteral("/d1"))), inside);
    EXPECT_TRUE(table.Inside(QStringLiteral("/d1/sub")).empty());
    EXPECT_EQ(table.Inside(QStringLiteral("/d10")), std::vector<QString>{"/d10/x.txt"});
    EXPECT_TRUE(table.Remove(QStringLiteral("/d10/x.txt")));

    // Emptied, then filled again.
    for (const auto& [path, e] : std::map(model))
        EXPECT_TRUE(table.Remove(path));
    model.clear();
    expectSame(table, model);
    table.Put(QStringLiteral("/only/one"), {{3, 4}, "h"});
    model[QStringLiteral("/only/one")] = {{3, 4}, "h"};
    expectSame(table, model);
}

} // namespace
