/*
 * Runs three spreadsheet exports end to end and checks the result in the saved workbook. Each test
 * makes the writer calls in one export's order, then reads back the file that MakeVisible handed
 * to the test launcher. Two tests use C_Excell, the third clsExcel. The order of calls is part of
 * what is tested: a later formatting call overrides an earlier one on the same cells, and stored
 * rows land one below the other from row 1.
 */
#include "TallybookTest.h"
#include "XlsxReader.h"

#include "app/integration/C_Excell.h"
#include "app/integration/clsExcel.h"

// The three exports drive the writers in these orders; each must give a
// workbook that reads back as the user expects to see it.

namespace {

// One data row of an export. The directory listing puts words such as Dir in kind, while the link
// list uses that field for the link's number as text.
struct Entry {
    QString kind;
    QString name;
    qint64 size;
};

// The writers take a colour as an integer with red in the low byte, but it reads back as RRGGBB.
// 39423 is 0x0099FF: red FF, green 99, blue 00, so FF9900. The header's 0xFF8080 becomes 8080FF
// the same way.
const QString kOrange = QStringLiteral("FF9900"); // 39423
const QString kBlue = QStringLiteral("8080FF");   // &HFF8080

class ExcelExportsTest : public TallybookTest {
protected:
    // Call it after MakeVisible, with one workbook per test. The checks are non-fatal because an
    // ASSERT can't leave a function that returns a value; if no file was opened, value(0) gives an
    // empty path.
    XlsxReader lastShown() {
        EXPECT_EQ(launches().openedFiles().size(), 1);
        XlsxReader r(launches().openedFiles().value(0));
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return r;
    }
    // Column A of the header takes the column's alignment when one is set later.
    void expectHeaderRow(const XlsxReader& r, const QStringList& titles, const QString& alignA) {
        EXPECT_EQ(r.rowTexts(2), titles);
        for (int c = 0; c < titles.size(); ++c) {
            const auto cell = r.cell(QChar(u'A' + c) + QStringLiteral("2"));
            // A missing cell ends only this helper, not the calling test, and keeps the lines
            // below from dereferencing an empty result.
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->bold && cell->underline) << c;
            EXPECT_EQ(cell->fontColor, kBlue) << c;
            EXPECT_EQ(cell->align, c == 0 ? alignA : QStringLiteral("center")) << c;
            EXPECT_EQ(cell->borderTop, kBlue) << c;
            EXPECT_EQ(cell->borderBottom, kBlue) << c;
        }
    }
};

} // namespace

TEST_F(ExcelExportsTest, DirectoryListing) {
    const QString dir = QStringLiteral("/home/user/Documents/");
    const std::vector<Entry> entries = {
        {QStringLiteral("Dir"), QStringLiteral("Invoices"), 4096},
        {QStringLiteral("File"), QStringLiteral("annual report 2024 final version.odt"), 1523456},
        {QStringLiteral("File"), QStringLiteral("a.txt"), 12},
    };
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("File List"), 2));
    // Rows are stored without a row number: title in row 1, header in row 2, entries from row 3.
    // The ranges A1 and A2 to D2 below rely on that.
    xl.StoreExcelRow({QStringLiteral("The file listing report for directory: ") + dir});
    xl.StoreExcelRow({"No", "Kind", "Name", "file size"});
    xl.CreateBorderHeader("A2", "D2", 0xFF8080);
    xl.SetColor("A1", "A1", 39423);
    int32_t index = 0;
    for (const Entry& e : entries)
        xl.StoreExcelRow({++index, e.kind, e.name, static_cast<int64_t>(e.size)});
    xl.WrapText("A1", "A1");
    // Applies to the whole of column 1, header cell A2 included, which is why the header check
    // below expects left there and center in the other columns.
    xl.SetColumnAlignment(1, -4131);
    xl.SetColumnWidth(1, 5);
    // Column 1 is left out so that its fixed width of 5 survives.
    for (int16_t c : {2, 3, 4})
        xl.AutoFitColumns(c);
    xl.MakeVisible();

    const XlsxReader r = lastShown();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("File List")});
    EXPECT_EQ(r.orientation(), QStringLiteral("landscape"));
    const auto title = r.cell(QStringLiteral("A1"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, QStringLiteral("The file listing report for directory: ") + dir);
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->fontColor, kOrange);
    EXPECT_TRUE(title->wrap);
    // Column A is aligned left after SetColor set it right.
    EXPECT_EQ(title->align, QStringLiteral("left"));
    expectHeaderRow(r,
                    {QStringLiteral("No"), QStringLiteral("Kind"), QStringLiteral("Name"),
                     QStringLiteral("file size")},
                    QStringLiteral("left"));
    EXPECT_EQ(r.rowTexts(3), (QStringList{QStringLiteral("1"), QStringLiteral("Dir"),
                                          QStringLiteral("Invoices"), QStringLiteral("4096")}));
    EXPECT_EQ(r.rowTexts(5), (QStringList{QStringLiteral("3"), QStringLiteral("File"),
                                          QStringLiteral("a.txt"), QStringLiteral("12")}));
    EXPECT_TRUE(r.cell(QStringLiteral("D4"))->isNumber);
    EXPECT_FALSE(r.cell(QStringLiteral("A3"))->wrap) << "only the title wraps";
    EXPECT_EQ(r.lastRow(), 5);
    EXPECT_EQ(r.column(1).width, 5);
    EXPECT_GT(r.column(3).width, r.column(2).width);
    // The longest name takes about 183 pixels in 10-point type, 7 pixels a unit.
    EXPECT_GT(r.column(3).width, 26.5);
    // The header has nine characters, more than any size below it, so the column must be wider
    // than 9 * 0.8 = 7.2.
    EXPECT_GT(r.column(4).width, QStringLiteral("file size").size() * 0.8);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(ExcelExportsTest, LinkList) {
    const QString folder = QStringLiteral("תיקים / Contracts");
    // The numbers arrive as text and the second name looks like a formula, to show which texts
    // become numbers and which stay as they are.
    const std::vector<Entry> links = {
        {QStringLiteral("1"), QStringLiteral("Lease"), 20480},
        {QStringLiteral("2"), QStringLiteral("=HYPERLINK(\"x\")"), 0},
        {QStringLiteral("10"), QStringLiteral("Supplier agreement"), 7},
    };
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Tallybook Link List"), 2));
    // The empty first cell pushes the title to B1, yet still counts as a cell of row 1.
    xl.StoreExcelRow({"", QStringLiteral("Tallybook Report for folder: ") + folder});
    xl.StoreExcelRow({"No", "Name", "Full Path", "File size"});
    xl.CreateBorderHeader("A2", "D2", 0xFF8080);
    for (const Entry& l : links)
        xl.StoreExcelRow({l.kind, l.name,
                          QStringLiteral("/srv/docs/") + l.name + QStringLiteral(".pdf"),
                          static_cast<int64_t>(l.size)});
    for (int16_t c : {1, 2, 3, 4})
        xl.AutoFitColumns(c);
    xl.MakeVisible();

    const XlsxReader r = lastShown();
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Tallybook Link List")});
    EXPECT_EQ(r.rowTexts(1),
              (QStringList{QString(), QStringLiteral("Tallybook Report for folder: ") + folder}));
    EXPECT_FALSE(r.cell(QStringLiteral("B1"))->bold);
    EXPECT_EQ(r.cell(QStringLiteral("B1"))->size, 10);
    expectHeaderRow(r,
                    {QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Full Path"),
                     QStringLiteral("File size")},
                    QStringLiteral("center"));
    EXPECT_EQ(r.text(QStringLiteral("B4")), QStringLiteral("=HYPERLINK(\"x\")"))
        << "a name is never taken for a formula";
    EXPECT_FALSE(r.cell(QStringLiteral("B4"))->isNumber);
    EXPECT_EQ(r.cell(QStringLiteral("A5"))->number, 10);
    EXPECT_EQ(r.lastRow(), 5);
    // Column B holds the long title; C the paths; A only short numbers.
    EXPECT_GT(r.column(2).width, r.column(3).width);
    // The longest path, /srv/docs/Supplier agreement.pdf, has 32 characters, while column A holds
    // two at most.
    EXPECT_GT(r.column(3).width, r.column(1).width);
    EXPECT_GT(r.column(1).width, 0);
}

TEST_F(ExcelExportsTest, Report) {
    const QStringList columns = {QStringLiteral("Id"), QStringLiteral("Customer"),
                                 QStringLiteral("City"), QStringLiteral("Total")};
    const std::vector<QStringList> rows = {
        {QStringLiteral("100200300400"), QStringLiteral("Acme Ltd"), QStringLiteral("Haifa"),
         QStringLiteral("12.5")},
        {QStringLiteral("7"), QStringLiteral("Борис"), QString(), QStringLiteral("n/a")},
    };
    clsExcel xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Ostravane Report Output")));
    xl.StoreExcelRow({QStringLiteral("Ostravane report: ") + QStringLiteral("Open invoices")});
    xl.SetColor("A1", "A1", 39423);
    for (int i = 0; i < columns.size(); ++i)
        xl.WriteValue(QChar(u'A' + i) + QStringLiteral("2"), columns[i]);
    // r counts the data rows from 1, and r + 2 skips title and header, so the first row goes to
    // sheet row 3 and the second to row 4.
    int32_t r = 1;
    for (const QStringList& row : rows) {
        // The id alone gets a number format. The loop below passes an empty one and adds 1 to c
        // because sheet columns count from 1.
        xl.WriteToCell(r + 2, 1, row[0], QStringLiteral("##############"));
        for (int c = 1; c < row.size(); ++c)
            xl.WriteToCell(r + 2, c + 1, row[c], QString());
        ++r;
    }
    xl.WrapText("A1", "A1");
    xl.SetColumnAlignment(1, -4131);
    xl.SetColumnWidth(1, 5);
    // Takes in column 1, which replaces the width of 5 set just above, and column 5, which holds
    // no data.
    for (int16_t c : {1, 2, 3, 4, 5})
        xl.AutoFitColumns(c);
    xl.MakeVisible();

    const XlsxReader x = lastShown();
    EXPECT_EQ(x.sheetNames(), QStringList{QStringLiteral("Ostravane Report Output")});
    const auto title = x.cell(QStringLiteral("A1"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, QStringLiteral("Ostravane report: Open invoices"));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->size, 10);
    EXPECT_EQ(title->fontColor, kOrange);
    EXPECT_TRUE(title->wrap);
    EXPECT_EQ(title->align, QStringLiteral("left"));
    EXPECT_EQ(x.rowTexts(2), columns);
    EXPECT_FALSE(x.cell(QStringLiteral("A2"))->bold);
    const auto id = x.cell(QStringLiteral("A3"));
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->isNumber);
    EXPECT_EQ(id->number, 100200300400.0);
    EXPECT_EQ(id->numberFormat, QStringLiteral("##############"));
    EXPECT_EQ(x.rowTexts(4), (QStringList{QStringLiteral("7"), QStringLiteral("Борис"), QString(),
                                          QStringLiteral("n/a")}));
    // 12.5 was passed as text and became a number, while n/a stays text.
    EXPECT_TRUE(x.cell(QStringLiteral("D3"))->isNumber);
    EXPECT_FALSE(x.cell(QStringLiteral("D4"))->isNumber);
    EXPECT_EQ(x.lastRow(), 4);
    // Column A was fitted after its width of 5: the title sets it.
    EXPECT_GT(x.column(1).width, 5);
    EXPECT_GT(x.column(2).width, x.column(3).width);
    EXPECT_EQ(x.column(5).width, 0) << "an empty column keeps the default";
}
