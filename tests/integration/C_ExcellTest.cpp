/*
 * Tests the two spreadsheet writers, C_Excell and clsExcel, by what ends up in the saved workbook.
 * A test opens a writer, stores rows or formats ranges, then calls MakeVisible, which saves the
 * file and has it opened; XlsxReader reads it back. Opening has to come first, and members called
 * earlier raise errors. StoreExcelRow advances a row counter, while WriteValue and WriteToCell
 * address cells directly and leave it alone. The fixture records message boxes and opened files,
 * so nothing is really launched or shown.
 */
#include "RaisedError.h"
#include "TallybookTest.h"
#include "XlsxReader.h"

#include "app/integration/C_Excell.h"
#include "app/integration/clsExcel.h"
#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// The full text that goes with error 1000; the members that raise 91 are checked by number only.
const QString kNotOpened =
    QStringLiteral("You must first invoke the OpenExcelFile method before calling this method.");

class C_ExcellTest : public TallybookTest {
protected:
    // Shows the writer's workbook and reads the file back.
    XlsxReader shown(C_Excell& xl) {
        // SavedPath is read after this call because saving is what picks the file name. The
        // expectations do not stop the helper, so a reader that failed is still returned.
        xl.MakeVisible();
        EXPECT_FALSE(launches().openedFiles().isEmpty());
        XlsxReader reader(xl.SavedPath());
        EXPECT_TRUE(reader.ok()) << reader.error().toStdString();
        return reader;
    }
    QStringList exportFiles() const {
        // Hidden files are included so that a leftover temporary file is counted. A folder that
        // does not exist also gives an empty list.
        return QDir(AppPaths::home() + QStringLiteral("/export"))
            .entryList(QDir::Files | QDir::Hidden);
    }
};

} // namespace

TEST_F(C_ExcellTest, OpenNamesTheSheetAndSetsUpThePage) {
    struct Case {
        QString name;
        int32_t orientation;
        QString sheet;
        QString fileOrientation;
    };
    // Only 1 gives portrait; 2, 0 and even the unknown 7 give landscape. An empty name becomes
    // Sheet1.
    const Case cases[] = {
        {QString(), 2, QStringLiteral("Sheet1"), QStringLiteral("landscape")},
        {QStringLiteral("File List"), 1, QStringLiteral("File List"), QStringLiteral("portrait")},
        {QStringLiteral("Tallybook Link List"), 0, QStringLiteral("Tallybook Link List"),
         QStringLiteral("landscape")},
        {QStringLiteral("x"), 7, QStringLiteral("x"), QStringLiteral("landscape")},
    };
    for (const Case& c : cases) {
        C_Excell xl;
        // A copy is passed because the call writes the sheet name actually used back into it.
        QString name = c.name;
        ASSERT_TRUE(xl.OpenExcelFile(name, c.orientation));
        EXPECT_EQ(name, c.sheet);
        const XlsxReader r = shown(xl);
        EXPECT_EQ(r.sheetNames(), QStringList{c.sheet});
        EXPECT_EQ(r.orientation(), c.fileOrientation) << c.orientation;
        EXPECT_TRUE(r.fitToPage());
        EXPECT_EQ(r.fitToWidth(), 1);
        // One page wide but up to 100 tall, so wide tables shrink to the paper while long ones run
        // on over further pages.
        EXPECT_EQ(r.fitToHeight(), 100);
        EXPECT_FALSE(r.rightToLeft());
    }

    clsExcel report;
    QString reportName;
    ASSERT_TRUE(report.OpenExcelFile(reportName));
    EXPECT_EQ(reportName, QStringLiteral("Sheet1"));
    const XlsxReader r = shown(report);
    EXPECT_NE(r.orientation(), QStringLiteral("landscape")) << "the report keeps the default";
    EXPECT_TRUE(r.fitToPage());
    EXPECT_EQ(r.fitToHeight(), 100);
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(C_ExcellTest, AFailedOpenShowsOneBoxAndLeavesNoTrace) {
    // No usable export folder stands for a spreadsheet that cannot be started.
    QFile blocker(AppPaths::home() + QStringLiteral("/export"));
    // A plain file now occupies the path where the folder would have to be created, so opening
    // fails without any change to permissions.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    clsExcel noFolder;
    EXPECT_FALSE(noFolder.OpenExcelFile(QStringLiteral("Ostravane Report Output")));
    ASSERT_EQ(boxes().texts().size(), 1);
    EXPECT_TRUE(boxes().lastText().endsWith(QStringLiteral(" MSExcel.OpenExcelFile")))
        << boxes().lastText().toStdString();
    EXPECT_EQ(boxes().boxes().back().buttons(), vbOKOnly);
    // The failed open must not delete or replace what stood in its way.
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
    // With the blocker gone, the next failure can only come from the sheet name.
    ASSERT_TRUE(blocker.remove());

    C_Excell badName;
    // Excel does not allow a slash in a sheet name. After the refusal the writer behaves as if it
    // had not been opened, which the two error numbers below confirm.
    EXPECT_FALSE(badName.OpenExcelFile(QStringLiteral("a/b"), 2));
    EXPECT_EQ(boxes().texts().size(), 2);
    EXPECT_TRUE(boxes().lastText().endsWith(QStringLiteral(" MSExcel.OpenExcelFile")));
    EXPECT_EQ(raisedBy([&] { badName.StoreExcelRow({"x"}); }).number, 1000);
    EXPECT_EQ(raisedBy([&] { badName.MakeVisible(); }).number, 91);
    EXPECT_TRUE(launches().openedFiles().isEmpty());
    EXPECT_TRUE(exportFiles().isEmpty());
}

TEST_F(C_ExcellTest, MembersBeforeOpenRaiseTheirErrors) {
    struct Case {
        const char* member;
        std::function<void(clsExcel&)> call;
        long number;
    };
    QString value = QStringLiteral("kept");
    // Two groups: StoreExcelRow and the two colouring members raise 1000 with the explanatory
    // text, the rest raise 91. Each member gets a fresh writer, so no earlier call can influence
    // it.
    const Case cases[] = {
        {"StoreExcelRow", [](clsExcel& x) { x.StoreExcelRow({"a"}); }, 1000},
        {"CreateBorderHeader", [](clsExcel& x) { x.CreateBorderHeader("A2", "D2"); }, 1000},
        {"SetColor", [](clsExcel& x) { x.SetColor("A1", "A1"); }, 1000},
        {"WrapText", [](clsExcel& x) { x.WrapText("A1", "A1"); }, 91},
        {"AutoFitColumns", [](clsExcel& x) { x.AutoFitColumns(1); }, 91},
        {"SetColumnWidth", [](clsExcel& x) { x.SetColumnWidth(1, 5); }, 91},
        {"SetColumnAlignment", [](clsExcel& x) { x.SetColumnAlignment(1, -4131); }, 91},
        {"MakeVisible", [](clsExcel& x) { x.MakeVisible(); }, 91},
        {"WriteValue", [&](clsExcel& x) { x.WriteValue("A2", value); }, 91},
        {"WriteToCell", [&](clsExcel& x) { x.WriteToCell(3, 1, value, ""); }, 91},
    };
    for (const Case& c : cases) {
        clsExcel xl;
        const RaisedError r = raisedBy([&] { c.call(xl); });
        EXPECT_EQ(r.number, c.number) << c.member;
        if (c.number == 1000) {
            EXPECT_EQ(r.description, kNotOpened) << c.member;
        }
        EXPECT_EQ(xl.CurrentRow(), 0) << c.member;
    }
    // WriteValue and WriteToCell clear their value when they absorb a bad address, but an error
    // raised before opening leaves the caller's text intact.
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_TRUE(exportFiles().isEmpty());
    EXPECT_TRUE(launches().openedFiles().isEmpty());

    // A refused row leaves the counter alone: the first row after opening is row 1.
    C_Excell xl;
    EXPECT_EQ(raisedBy([&] { xl.StoreExcelRow({"early"}); }).number, 1000);
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Rows"), 2));
    xl.StoreExcelRow({"first"});
    EXPECT_EQ(shown(xl).text(QStringLiteral("A1")), QStringLiteral("first"));
}

TEST_F(C_ExcellTest, RowsTakeGivenValuesAndFontAcrossAToZ) {
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Rows"), 2));
    xl.StoreExcelRow({"only A"});
    ExcelRowFormat font;
    // Any number other than 0 turns a font flag on: bold uses -1 here, italic and outline 1.
    font.FontBold = -1;
    font.FontSize = 14;
    font.FontItalic = 1;
    font.FontOutline = 1;
    // Colours keep red in the lowest byte. 39423 is 0x0099FF, so red is FF, green 99 and blue 00,
    // and the file holds it as FF9900.
    font.FontColor = 39423;
    // The missing second value leaves B2 without text, though the row font still reaches that
    // cell.
    xl.StoreExcelRow({"a", std::nullopt, "c", int32_t(42), 2.5, true}, font);
    xl.StoreExcelRow({"third", "row", "plain"});
    EXPECT_EQ(xl.CurrentRow(), 3);
    const XlsxReader r = shown(xl);

    // The row font is applied from A to Z even though only A has a value, so M1 and Z1 exist in
    // the file and AA1 does not.
    for (const char* ref : {"A1", "M1", "Z1"}) {
        const auto c = r.cell(QString::fromLatin1(ref));
        ASSERT_TRUE(c) << ref;
        EXPECT_EQ(c->size, 10) << ref;
        EXPECT_FALSE(c->bold) << ref;
    }
    EXPECT_FALSE(r.cell(QStringLiteral("AA1")));
    EXPECT_EQ(r.rowTexts(1), QStringList{QStringLiteral("only A")});

    EXPECT_EQ(r.rowTexts(2),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("c"),
                           QStringLiteral("42"), QStringLiteral("2.5"), QStringLiteral("True")}));
    // An integer is stored as a real number and not as text, so the spreadsheet can calculate with
    // it.
    EXPECT_TRUE(r.cell(QStringLiteral("D2"))->isNumber);
    for (const char* ref : {"A2", "B2", "Z2"}) {
        const auto c = r.cell(QString::fromLatin1(ref));
        ASSERT_TRUE(c) << ref;
        EXPECT_TRUE(c->bold && c->italic && c->outline) << ref;
        EXPECT_EQ(c->size, 14) << ref;
        EXPECT_EQ(c->fontColor, QStringLiteral("FF9900")) << ref;
        EXPECT_TRUE(c->fill.isEmpty()) << ref;
    }
    EXPECT_EQ(r.rowTexts(3), (QStringList{QStringLiteral("third"), QStringLiteral("row"),
                                          QStringLiteral("plain")}));
    // The format of one row must not carry over: row 3 was stored without a format and is plain
    // again.
    EXPECT_FALSE(r.cell(QStringLiteral("B3"))->bold);
    EXPECT_TRUE(r.cell(QStringLiteral("B3"))->fontColor.isEmpty());
    EXPECT_EQ(r.lastRow(), 3);
}

TEST_F(C_ExcellTest, EmptyTextClearsAndMissingValueLeavesTheCell) {
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Rows"), 2));
    // A row without values still counts, so the next stored row is row 2, where the two old texts
    // are placed first.
    xl.StoreExcelRow({});
    xl.WriteValue("A2", QStringLiteral("old A"));
    xl.WriteValue("B2", QStringLiteral("old B"));
    // An empty text overwrites with nothing, whereas a missing value means hands off. A1-style
    // labels would not show the difference, only cells that already hold something do.
    xl.StoreExcelRow({"", std::nullopt, "new C"});
    const XlsxReader r = shown(xl);
    EXPECT_EQ(r.text(QStringLiteral("A2")), QString());
    EXPECT_EQ(r.text(QStringLiteral("B2")), QStringLiteral("old B"));
    EXPECT_EQ(r.text(QStringLiteral("C2")), QStringLiteral("new C"));
}

TEST_F(C_ExcellTest, HeaderBandAndHighlightColourTheGivenSpan) {
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Bands"), 2));
    ExcelRowFormat band;
    band.BorderHeader = 1;
    ExcelRowFormat highlight;
    highlight.BorderAround = true;
    xl.StoreExcelRow({"No", "Name", "Path"}, band);
    // Two missing values in front move the start of the band to C.
    xl.StoreExcelRow({std::nullopt, std::nullopt, "from C"}, band);
    xl.StoreExcelRow({"x", "y"}, highlight);
    const XlsxReader r = shown(xl);
    struct Case {
        const char* cell;
        QString fill;
        QString font;
    };
    const QString navy = QStringLiteral("000080");
    const QString white = QStringLiteral("FFFFFF");
    // With A to C given, the band ends before D1. In the row that starts with missing values, B2
    // stays plain while C2 and also Z2 are coloured. The highlight covers just the two given
    // cells, A3 and B3.
    const Case cases[] = {
        {"A1", navy, white},
        {"C1", navy, white},
        {"D1", QString(), QString()},
        {"B2", QString(), QString()},
        {"C2", navy, white},
        {"Z2", navy, white},
        {"A3", QStringLiteral("FFFFC0"), QString()},
        {"B3", QStringLiteral("FFFFC0"), QString()},
        {"C3", QString(), QString()},
    };
    for (const Case& c : cases) {
        const auto cell = r.cell(QString::fromLatin1(c.cell));
        ASSERT_TRUE(cell) << c.cell;
        EXPECT_EQ(cell->fill, c.fill) << c.cell;
        EXPECT_EQ(cell->fontColor, c.font) << c.cell;
        // Fill and border go together: a coloured cell has a black line on all four sides, an
        // uncoloured one has none.
        const bool boxed = !c.fill.isEmpty();
        for (const QString& side :
             {cell->borderTop, cell->borderBottom, cell->borderLeft, cell->borderRight})
            EXPECT_EQ(side, boxed ? QStringLiteral("000000") : QString()) << c.cell;
    }
}

TEST_F(C_ExcellTest, ALabelNamesColumnAAndRowErrorsKeepWhatWasWritten) {
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Names"), 2));
    ExcelRowFormat named;
    // Only the first label is used, and it names the cell in column A; the second one must leave
    // no name in the file.
    named.Labels = {QStringLiteral("FirstRow"), QStringLiteral("IgnoredB")};
    xl.StoreExcelRow({"one"}, named);
    ExcelRowFormat bad;
    // A defined name cannot contain spaces.
    bad.Labels = {QStringLiteral("not a name")};
    // The value is written and the row counted before the name is refused.
    EXPECT_EQ(raisedBy([&] { xl.StoreExcelRow({"two"}, bad); }).number, 1004);
    EXPECT_EQ(xl.CurrentRow(), 2);
    QObject object;
    // An object cannot be put into a cell. The value before it has already been written by then
    // and the row counted, so "three" stays in A3.
    const Variant objectValue(&object);
    EXPECT_EQ(raisedBy([&] { xl.StoreExcelRow({"three", objectValue}); }).number, 13);
    EXPECT_EQ(xl.CurrentRow(), 3);
    // A row reaches from A to Z, 26 cells, so 27 values are refused.
    EXPECT_EQ(raisedBy([&] { xl.StoreExcelRow(ExcelRowValues(27, Variant("x"))); }).number, 5);
    const XlsxReader r = shown(xl);
    EXPECT_EQ(r.definedNames().size(), 1);
    // The reference is absolute and carries the sheet name, so it points to the same cell from
    // anywhere in the workbook.
    EXPECT_EQ(r.definedNames().value(QStringLiteral("FirstRow")), QStringLiteral("'Names'!$A$1"));
    EXPECT_EQ(r.text(QStringLiteral("A2")), QStringLiteral("two"));
    EXPECT_EQ(r.rowTexts(3), QStringList{QStringLiteral("three")});
}

TEST_F(C_ExcellTest, RangeFormatsAndTheirDefaults) {
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Ranges"), 2));
    xl.StoreExcelRow({"Title"});
    xl.StoreExcelRow({"No", "Name", "Full Path", "File size"});
    // With red in the lowest byte, 0xFF8080 is red 80, green 80 and blue FF, read back below as
    // 8080FF.
    xl.CreateBorderHeader("A2", "D2", 0xFF8080);
    xl.SetColor("A1", "A1", 39423);
    // No colour is given for F5 and G5, so these two calls show the default.
    xl.CreateBorderHeader("F5", "F5");
    xl.SetColor("G5", "G5");
    // There is no row 0, an empty text names nothing, and A1:B2 is a range where a single cell is
    // expected. One call gets the bad text as the start and the other as the end, so both ends are
    // checked.
    for (const char* bad : {"Q0", "", "A1:B2"}) {
        EXPECT_EQ(raisedBy([&] { xl.SetColor(bad, "A1"); }).number, 1004) << bad;
        EXPECT_EQ(raisedBy([&] { xl.CreateBorderHeader("A1", bad); }).number, 1004) << bad;
    }
    // One more than 0xFFFFFF, the largest value three colour bytes can hold.
    EXPECT_EQ(raisedBy([&] { xl.SetColor("A1", "A1", 0x1000000); }).number, 1004);
    const XlsxReader r = shown(xl);

    const QString blue = QStringLiteral("8080FF");
    for (const char* ref : {"A2", "B2", "D2"}) {
        const auto c = r.cell(QString::fromLatin1(ref));
        ASSERT_TRUE(c) << ref;
        EXPECT_TRUE(c->bold && c->underline) << ref;
        EXPECT_EQ(c->fontColor, blue) << ref;
        EXPECT_EQ(c->align, QStringLiteral("center")) << ref;
        EXPECT_EQ(c->borderTop, blue) << ref;
        EXPECT_EQ(c->borderBottom, blue) << ref;
        EXPECT_EQ(c->size, 10) << "the row font stays";
    }
    EXPECT_EQ(r.cell(QStringLiteral("A2"))->borderLeft, blue);
    // The frame runs round the span as a whole: A2 has the left edge and D2 the right one, with no
    // line between the cells.
    EXPECT_EQ(r.cell(QStringLiteral("B2"))->borderLeft, QString());
    EXPECT_EQ(r.cell(QStringLiteral("D2"))->borderRight, blue);
    EXPECT_FALSE(r.cell(QStringLiteral("E2"))->bold);

    const auto title = r.cell(QStringLiteral("A1"));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->fontColor, QStringLiteral("FF9900"));
    // SetColor does more than colour: it also makes the cell bold and aligns it to the right.
    EXPECT_EQ(title->align, QStringLiteral("right"));
    EXPECT_FALSE(r.cell(QStringLiteral("B1"))->bold);

    EXPECT_EQ(r.cell(QStringLiteral("F5"))->fontColor, QStringLiteral("000080"));
    EXPECT_EQ(r.cell(QStringLiteral("F5"))->borderLeft, QStringLiteral("000080"));
    EXPECT_EQ(r.cell(QStringLiteral("G5"))->fontColor, QStringLiteral("000080"));
    EXPECT_EQ(r.cell(QStringLiteral("G5"))->align, QStringLiteral("right"));
}

TEST_F(C_ExcellTest, WrapTextWrapsTheCellsTheCallerNames) {
    struct Case {
        const char* begin;
        const char* end;
        int rows;
        QStringList wrapped;
        int wrappedCells;
    };
    // The last column counts all wrapped cells, so the list needs to name only a sample. Columns A
    // and B over 3 rows make 6, and B2 to C3 make 4 although 5 rows were stored.
    const Case cases[] = {
        // A whole cell is that cell: the title, not A11 down.
        {"A1", "A1", 7, {QStringLiteral("A1")}, 1},
        {"A1", "A1", 42, {QStringLiteral("A1")}, 1},
        // A bare column runs from row 1 to the current row.
        {"A",
         "B",
         3,
         {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("B1"),
          QStringLiteral("B3")},
         6},
        {"B2", "C3", 5, {QStringLiteral("B2"), QStringLiteral("C3")}, 4},
    };
    for (const Case& c : cases) {
        C_Excell xl;
        ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Wrap"), 2));
        for (int i = 0; i < c.rows; ++i)
            xl.StoreExcelRow({QStringLiteral("row %1").arg(i + 1)});
        xl.WrapText(QString::fromLatin1(c.begin), QString::fromLatin1(c.end));
        const XlsxReader r = shown(xl);
        int wrappedCells = 0;
        // The scan goes ten rows and some columns beyond the data to catch wrapping in the wrong
        // place. After 7 rows, a row number glued to A1 would give A17, which is still inside it.
        for (int row = 1; row <= c.rows + 10; ++row) {
            for (int col = 1; col <= 4; ++col) {
                const QString ref = QChar(u'A' + col - 1) + QString::number(row);
                const auto cell = r.cell(ref);
                const bool wrapped = cell && cell->wrap;
                wrappedCells += wrapped;
                if (c.wrapped.contains(ref)) {
                    EXPECT_TRUE(wrapped) << c.begin << ":" << c.end << " " << ref.toStdString();
                }
            }
        }
        EXPECT_EQ(wrappedCells, c.wrappedCells) << c.begin << ":" << c.end;
    }
    C_Excell empty;
    ASSERT_TRUE(empty.OpenExcelFile(QStringLiteral("Wrap"), 2));
    EXPECT_EQ(raisedBy([&] { empty.WrapText("A", "A"); }).number, 1004) << "row 0 is no cell";
}

TEST_F(C_ExcellTest, ColumnMembersSetWidthAlignmentAndFit) {
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Columns"), 2));
    xl.StoreExcelRow({"1", "short", "/home/user/a/much/longer/path/to/a/document.pdf"});
    // The numbers are Excel's own alignment constants: -4131 is left, -4108 centre and -4152
    // right.
    xl.SetColumnAlignment(1, -4131);
    xl.SetColumnAlignment(2, -4108);
    xl.SetColumnAlignment(3, -4152);
    // Stored after the alignment was set, so A2 shows that later rows take it over as well as the
    // existing A1.
    xl.StoreExcelRow({"2"});
    xl.SetColumnWidth(1, 5);
    xl.AutoFitColumns(2);
    xl.AutoFitColumns(3);
    xl.AutoFitColumns(5);
    // An unknown alignment number is refused, and so are columns below 1. The settings made before
    // must survive these errors, as the width and alignment of column 1 show.
    EXPECT_EQ(raisedBy([&] { xl.SetColumnAlignment(1, 99); }).number, 1004);
    EXPECT_EQ(raisedBy([&] { xl.SetColumnWidth(0, 5); }).number, 1004);
    EXPECT_EQ(raisedBy([&] { xl.AutoFitColumns(-1); }).number, 1004);
    const XlsxReader r = shown(xl);
    EXPECT_EQ(r.column(1).width, 5);
    EXPECT_EQ(r.column(1).align, QStringLiteral("left"));
    EXPECT_EQ(r.cell(QStringLiteral("A1"))->align, QStringLiteral("left"));
    EXPECT_EQ(r.cell(QStringLiteral("A2"))->align, QStringLiteral("left"));
    EXPECT_EQ(r.cell(QStringLiteral("B1"))->align, QStringLiteral("center"));
    EXPECT_EQ(r.cell(QStringLiteral("C1"))->align, QStringLiteral("right"));
    // Fitted widths are compared with rough limits, and only the width set by hand is checked
    // exactly.
    EXPECT_GT(r.column(2).width, 4);
    EXPECT_GT(r.column(3).width, 2 * r.column(2).width);
    // E holds only the row font: nothing to fit.
    EXPECT_EQ(r.column(5).width, 0);
}

TEST_F(C_ExcellTest, MakeVisibleSavesUnderANewNameAndOpensOnce) {
    C_Excell first;
    ASSERT_TRUE(first.OpenExcelFile(QStringLiteral("File List"), 2));
    first.StoreExcelRow({"one"});
    first.MakeVisible();
    const QString folder = AppPaths::home() + QStringLiteral("/export/");
    EXPECT_EQ(first.SavedPath(), folder + QStringLiteral("File List.xlsx"));
    // The writer stays usable after the first save. The second MakeVisible writes the added row to
    // the same file but does not open it again.
    first.StoreExcelRow({"two"});
    first.MakeVisible();
    EXPECT_EQ(launches().openedFiles(), QStringList{first.SavedPath()});
    EXPECT_EQ(XlsxReader(first.SavedPath()).text(QStringLiteral("A2")), QStringLiteral("two"));

    // A new writer with the same sheet name must not overwrite the first file, so a number is
    // added.
    C_Excell second;
    ASSERT_TRUE(second.OpenExcelFile(QStringLiteral("File List"), 2));
    second.MakeVisible();
    EXPECT_EQ(second.SavedPath(), folder + QStringLiteral("File List (2).xlsx"));

    clsExcel report;
    ASSERT_TRUE(report.OpenExcelFile(QStringLiteral("Ostravane Report Output")));
    report.MakeVisible();
    // clsExcel saves under a fixed file name, whatever the sheet is called; the sheet itself keeps
    // the name given.
    EXPECT_EQ(report.SavedPath(), folder + QStringLiteral("New Excell File.xlsx"));
    EXPECT_EQ(XlsxReader(report.SavedPath()).sheetNames(),
              QStringList{QStringLiteral("Ostravane Report Output")});
    // MakeVisible was called four times for three writers, so the repeated call added neither an
    // opening nor a file.
    EXPECT_EQ(launches().openedFiles().size(), 3);
    EXPECT_EQ(exportFiles().size(), 3) << exportFiles().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(boxes().texts().isEmpty());
}

TEST_F(C_ExcellTest, AWorkbookNoProgramCanShowIsKeptAndItsPlaceTold) {
    // Makes the recorded launch behave as if no program were installed for the file.
    launches().handlerFound = false;
    C_Excell xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("File List"), 2));
    xl.StoreExcelRow({"kept"});
    xl.MakeVisible();
    ASSERT_EQ(boxes().texts().size(), 1);
    // The user has no other way to learn where the workbook went, so the box must give the full
    // path.
    EXPECT_TRUE(boxes().lastText().contains(xl.SavedPath()));
    EXPECT_EQ(boxes().boxes().back().icon(), vbExclamation);
    EXPECT_EQ(XlsxReader(xl.SavedPath()).text(QStringLiteral("A1")), QStringLiteral("kept"));
}

TEST_F(C_ExcellTest, WriteValueFillsCellsOrRangesAndAbsorbsOtherLabels) {
    clsExcel xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Values")));
    QString title = QStringLiteral("Name");
    xl.WriteValue("B2", title);
    // A successful write leaves the caller's variable alone; only an absorbed failure empties it.
    EXPECT_EQ(title, QStringLiteral("Name"));
    // A range label writes the same text into each of its cells, here C4, D4, C5 and D5.
    xl.WriteValue("C4:D5", QStringLiteral("block"));
    // A label that is neither a cell nor a range raises nothing. The emptied value is the caller's
    // only sign that the text was not written.
    for (const char* bad : {"A0", "hello", "", "A1:B2:C3", "A1:", "[2"}) {
        QString value = QStringLiteral("lost");
        EXPECT_EQ(raisedBy([&] { xl.WriteValue(QString::fromLatin1(bad), value); }).number, 0)
            << bad;
        EXPECT_TRUE(value.isEmpty()) << bad;
    }
    EXPECT_EQ(xl.CurrentRow(), 0);
    const XlsxReader r = shown(xl);
    EXPECT_EQ(r.text(QStringLiteral("B2")), QStringLiteral("Name"));
    for (const char* ref : {"C4", "D4", "C5", "D5"})
        EXPECT_EQ(r.text(QString::fromLatin1(ref)), QStringLiteral("block")) << ref;
    // Row 5 comes from the C4:D5 block, so nothing landed further down; rows 1 and 3 are checked
    // to be empty too.
    EXPECT_EQ(r.lastRow(), 5);
    EXPECT_EQ(r.rowTexts(1), QStringList{});
    EXPECT_EQ(r.rowTexts(3), QStringList{});
}

TEST_F(C_ExcellTest, WriteToCellWritesValueAndNumberFormat) {
    clsExcel xl;
    ASSERT_TRUE(xl.OpenExcelFile(QStringLiteral("Cells")));
    struct Case {
        int32_t row, col;
        QString value;
        QString format;
        bool written;
    };
    // A sheet has 1048576 rows and 16384 columns, and the last two cases go one past each limit.
    // Numbers count from 1, so 0 is refused as well. Column 30 is AD, 26 + 4, which shows that
    // this member is not bound to A to Z as a row is.
    const Case cases[] = {
        {3, 1, QStringLiteral("20240517"), QStringLiteral("##############"), true},
        {3, 2, QStringLiteral("Invoice"), QString(), true},
        {3, 30, QStringLiteral("beyond Z"), QStringLiteral("General"), true},
        {0, 1, QStringLiteral("row 0"), QString(), false},
        {4, 0, QStringLiteral("col 0"), QString(), false},
        {1048577, 1, QStringLiteral("past the last row"), QString(), false},
        {4, 16385, QStringLiteral("past the last column"), QString(), false},
    };
    for (const Case& c : cases) {
        QString value = c.value;
        EXPECT_EQ(raisedBy([&] { xl.WriteToCell(c.row, c.col, value, c.format); }).number, 0);
        EXPECT_EQ(value.isEmpty(), !c.written) << c.value.toStdString();
    }
    EXPECT_EQ(xl.CurrentRow(), 0);
    const XlsxReader r = shown(xl);
    const auto id = r.cell(QStringLiteral("A3"));
    ASSERT_TRUE(id);
    // Text made only of digits is stored as a number. The format of # signs then shows all its
    // digits.
    EXPECT_TRUE(id->isNumber);
    EXPECT_EQ(id->number, 20240517);
    EXPECT_EQ(id->numberFormat, QStringLiteral("##############"));
    EXPECT_EQ(r.cell(QStringLiteral("B3"))->numberFormat, QString());
    EXPECT_EQ(r.text(QStringLiteral("AD3")), QStringLiteral("beyond Z"));
    // General is the default format, so the reader reports it just like a cell for which no format
    // was given.
    EXPECT_EQ(r.cell(QStringLiteral("AD3"))->numberFormat, QString());
    // The refused writes to row 4 must not have created that row.
    EXPECT_EQ(r.lastRow(), 3);
}
