/*
 * Fills a temporary folder with known files and subfolders and checks how C_FileList reads, sorts,
 * shows and exports them. LoadToListView does the whole way from a path to rows with icon keys,
 * while LoadArray followed by SortFileArray stops at the entry array, which lets tests look at
 * sizes and order directly. The sort is also compared with a plain selection built on FindMinStr.
 * The export tests read the written workbook back cell by cell.
 */
#include "TallybookTest.h"
#include "XlsxReader.h"

#include "app/docmodel/C_FileList.h"
#include "app/widgets/ListItem.h"
#include "app/widgets/ListViewCtl.h"
#include "platform/ui/ImageList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

class C_FileListTest : public TallybookTest {
protected:
    void SetUp() override {
        TallybookTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QPixmap folder(16, 16);
        folder.fill(Qt::yellow);
        m_icons.Add(QIcon(folder), QStringLiteral("DIR"));
        m_list.IconList = &m_icons;
    }

    QString root() const { return m_dir.path(); }
    void file(const QString& name, qint64 size = 0) {
        QFile f(root() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (size > 0) {
            ASSERT_TRUE(f.resize(size));
        }
    }
    void folder(const QString& name) { ASSERT_TRUE(QDir(root()).mkpath(name)); }

    QStringList names() const {
        QStringList out;
        // Entry 0 is not a listed file; the entries proper start at 1.
        for (size_t i = 1; i < m_list.Entries().size(); ++i)
            out << m_list.Entries()[i].Name;
        return out;
    }
    QStringList rows() const {
        QStringList out;
        for (int i = 1; i <= m_view.ListItems().Count(); ++i) {
            ListItem* item = m_view.ListItems().Item(Variant(int32_t(i)));
            out << item->Text() + u'|' + item->Tag().toString() + u'|' +
                       item->SmallIcon().toString();
        }
        return out;
    }

    QTemporaryDir m_dir;
    // Declared before m_list and so destroyed after it, which keeps the list's IconList pointer
    // valid for as long as the list lives.
    ImageList m_icons;
    ListViewCtl m_view;
    C_FileList m_list;
};

TEST_F(C_FileListTest, FoldersFirstThenFilesByNameIgnoringCase) {
    file(QStringLiteral("B.txt"));
    file(QStringLiteral("a.doc"));
    folder(QStringLiteral("Z"));
    folder(QStringLiteral("y"));
    file(QStringLiteral("report2"));
    file(QStringLiteral("report"));
    file(QStringLiteral(".hidden"));
    m_list.LoadToListView(m_view, root());
    // The icon key is the upper-cased extension, also for .hidden, where everything after the
    // leading dot counts as extension, and --- where the name has no dot.
    EXPECT_EQ(rows(),
              (QStringList{"y|DIR|DIR", "Z|DIR|DIR", ".hidden|FILE|HIDDEN", "a.doc|FILE|DOC",
                           "B.txt|FILE|TXT", "report|FILE|---", "report2|FILE|---"}));
}

TEST_F(C_FileListTest, PathWithOrWithoutSeparatorListsTheSame) {
    file(QStringLiteral("one.txt"));
    folder(QStringLiteral("sub"));
    m_list.LoadToListView(m_view, root());
    const QStringList plain = rows();
    m_list.LoadToListView(m_view, root() + u'/');
    EXPECT_EQ(rows(), plain);
    EXPECT_EQ(plain.size(), 2);
}

TEST_F(C_FileListTest, MissingOrUnreadableFolderListsEmpty) {
    file(QStringLiteral("x.txt"));
    m_list.LoadToListView(m_view, root());
    // A filled view beforehand proves that a bad path clears the rows and does not merely add
    // none.
    ASSERT_EQ(m_view.ListItems().Count(), 1);
    for (const QString& path :
         {root() + QStringLiteral("/gone"), root() + QStringLiteral("/x.txt"), QString()}) {
        m_list.LoadToListView(m_view, path);
        EXPECT_EQ(m_view.ListItems().Count(), 0) << path.toStdString();
        EXPECT_EQ(m_list.EntryCount(), 0);
    }
}

TEST_F(C_FileListTest, IconKeysPerExtensionAndPerProgramFile) {
    for (const char* name : {"a.exe", "b.exe", "a.doc", "b.doc", "c.dir", "plain"})
        file(QString::fromUtf8(name));
    // A dot in the folder's name is not the files' extension.
    folder(QStringLiteral("my.docs"));
    QFile(root() + QStringLiteral("/my.docs/readme")).open(QIODevice::WriteOnly);
    m_list.LoadToListView(m_view, root());
    EXPECT_EQ(rows(), (QStringList{"my.docs|DIR|DIR", "a.doc|FILE|DOC", "a.exe|FILE|aEXEEXE",
                                   "b.doc|FILE|DOC", "b.exe|FILE|bEXEEXE", "c.dir|FILE|DIR",
                                   "plain|FILE|---"}));
    // Program files get a picture each, keyed by base name plus EXEEXE, while a.doc and b.doc
    // share DOC. c.dir yields DIR, the key the folder picture already has, so no key is added for
    // it.
    EXPECT_EQ(m_icons.Keys(), (QStringList{"DIR", "DOC", "aEXEEXE", "bEXEEXE", "---"}));

    // The next listing drops the per-file pictures and keeps the cached ones.
    m_list.LoadToListView(m_view, root() + QStringLiteral("/my.docs"));
    EXPECT_EQ(rows(), QStringList{"readme|FILE|---"});
    EXPECT_EQ(m_icons.Keys(), (QStringList{"DIR", "DOC", "---"}));
}

TEST_F(C_FileListTest, LargeSizesAndFoldersSizeZero) {
    const qint64 big = qint64(5) << 30; // sparse, beyond 32 bits
    file(QStringLiteral("big.bin"), big);
    file(QStringLiteral("small.txt"), 123);
    folder(QStringLiteral("d"));
    // The pattern has to match names without a dot too, such as the folder d.
    m_list.LoadArray(root() + QStringLiteral("/*.*"));
    m_list.SortFileArray();
    ASSERT_EQ(names(), (QStringList{"d", "big.bin", "small.txt"}));
    EXPECT_EQ(m_list.Entries()[1].Size, 0.0);
    EXPECT_EQ(m_list.Entries()[2].Size, double(big));
    EXPECT_EQ(m_list.Entries()[3].Size, 123.0);
}

TEST(C_FileListCompare, FirstDifferingCharacterDecidesAndPrefixesNeverDisplace) {
    struct Case {
        const char* a;
        const char* b;
        bool right;
    } cases[] = {
        {"A", "B", true},  {"B", "A", false},  {"A", "AB", true},
        {"AB", "A", true}, {"AB", "AC", true}, {"", "X", true},
        {"Z", "_", true},  {"_", "Z", false},  {"ABC", "ABC", true},
    };
    // Z comes before _ by character code, 90 against 95; the lower-case z, 122, would come after
    // it. AB against A gives true because no position that both share differs.
    for (const Case& c : cases)
        EXPECT_EQ(C_FileList::IsRightStrSort(c.a, c.b), c.right) << c.a << " / " << c.b;
}

// The quick path of the sort must give what the entry-by-entry selection
// gives for the order in which the folder is read.
TEST_F(C_FileListTest, SortMatchesSelectionOrder) {
    // The fixed seed makes the same names on every run, from an alphabet that mixes case and
    // punctuation to provoke close comparisons.
    std::mt19937 rng(7);
    const QString letters = QStringLiteral("aAbB_~.1");
    QSet<QString> made;
    for (int i = 0; i < 60; ++i) {
        QString name;
        for (int n = 1 + int(rng() % 4); n > 0; --n)
            name += letters[int(rng() % letters.size())];
        // The two dot names stand for existing folders, and a repeated name would collide with an
        // entry already made.
        if (name == u'.' || name == QStringLiteral("..") || made.contains(name))
            continue;
        made.insert(name);
        if (rng() % 3 == 0)
            folder(name);
        else
            file(name);
    }
    m_list.LoadArray(root() + QStringLiteral("/*.*"));
    // Selection by hand over a copy.
    C_FileList selection = m_list;
    QStringList expected;
    for (int16_t kind : {int16_t(2), int16_t(1)}) {
        // Each pass takes the smallest remaining entry of one kind, folders (2) before files (1),
        // and sets its kind to 0 so that the next search passes over it. A negative position means
        // that none is left and ends the loop.
        for (int pos = selection.FindMinStr(kind); pos >= 0; pos = selection.FindMinStr(kind)) {
            expected << selection.Entries()[size_t(pos)].Name;
            const_cast<FileListEntry&>(selection.Entries()[size_t(pos)]).Kind = 0;
        }
    }
    m_list.SortFileArray();
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(m_list.FindMinStr(0), -1);
}

TEST_F(C_FileListTest, ExportReadsBackFromTheWorkbook) {
    file(QStringLiteral("B.txt"), 10);
    file(QStringLiteral("a.doc"), 2048);
    folder(QStringLiteral("Z"));
    const QString given = root() + u'/';
    m_list.ExportToExcell(0, given);
    // The path of the workbook comes from the recorded launches, since the export opens the file
    // it has written.
    ASSERT_EQ(launches().openedFiles().size(), 1);
    XlsxReader r(launches().openedFiles().value(0));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{"File List"});
    EXPECT_EQ(r.orientation(), QStringLiteral("landscape"));
    EXPECT_EQ(r.text("A1"), QStringLiteral("The file listing report for directory: ") + given);
    EXPECT_EQ(r.cell("A1")->fontColor, QStringLiteral("FF9900"));
    EXPECT_TRUE(r.cell("A1")->wrap);
    EXPECT_EQ(r.rowTexts(2), (QStringList{"No", "Kind", "Name", "file size"}));
    EXPECT_EQ(r.rowTexts(3), (QStringList{"1", "Dir", "Z", "0"}));
    EXPECT_EQ(r.rowTexts(4), (QStringList{"2", "File", "a.doc", "2048"}));
    EXPECT_EQ(r.rowTexts(5), (QStringList{"3", "File", "B.txt", "10"}));
    // One title row, one heading row and three entries make five.
    EXPECT_EQ(r.lastRow(), 5);
    EXPECT_TRUE(r.cell("D4")->isNumber);
    EXPECT_EQ(r.column(1).width, 5);
}

TEST_F(C_FileListTest, ExportOfMissingFolderHasOnlyHeadings) {
    m_list.ExportToExcell(0, root() + QStringLiteral("/gone"));
    ASSERT_EQ(launches().openedFiles().size(), 1);
    XlsxReader r(launches().openedFiles().value(0));
    ASSERT_TRUE(r.ok());
    // Even with nothing to list, a workbook is written and opened; its title and heading rows make
    // 2 the last row.
    EXPECT_EQ(r.lastRow(), 2);
}

} // namespace
