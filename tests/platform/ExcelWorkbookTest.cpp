/*
 * Builds workbooks in memory, saves them as xlsx files and reads those back, so that the
 * expectations are about what reaches the file. The usual path is a Workbook, a sheet from
 * addSheet, some values or styles, then saved(), which hands back a reader. Refused input is
 * caught with raisedBy and judged by its number: 1004 for values, names and sizes a sheet cannot
 * take, 75 for files and folders that cannot be written. Further tests cover cell addresses, width
 * estimates and the naming of export files.
 */
#include "RaisedError.h"
#include "TallybookTest.h"
#include "XlsxReader.h"

#include "platform/core/AppError.h"
#include "platform/core/AppPaths.h"
#include "platform/excel/CellRef.h"
#include "platform/excel/ExportFolder.h"
#include "platform/excel/TextWidth.h"
#include "platform/excel/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace excel;

namespace {

class ExcelWorkbookTest : public TallybookTest {
protected:
    // Saves the workbook into the test's home and reads it back.
    XlsxReader saved(const Workbook& wb) {
        const QString path = home().path(QStringLiteral("book.xlsx"));
        wb.save(path);
        XlsxReader reader(path);
        // A fatal ASSERT is possible only in a function returning void, so a bad file is noted
        // here and the reader is returned all the same.
        EXPECT_TRUE(reader.ok()) << reader.error().toStdString();
        return reader;
    }
    // Both texts must be valid addresses: the parsed results here and in at() are dereferenced
    // without a check.
    static RangeRef rangeOf(const char* a, const char* b) {
        return *RangeRef::parse(QString::fromLatin1(a), QString::fromLatin1(b));
    }
    static CellRef at(const char* ref) { return *CellRef::parse(QString::fromLatin1(ref)); }
};

} // namespace

// A CellRef holds the row first, so C5 is {5, 3}. Dollar signs, small letters and outer blanks are
// accepted; a leading zero, an inner blank or a range is not. The last column is XFD, 24 * 676 + 6
// * 26 + 4 = 16384, so XFE falls just outside, as does row 1048577.
TEST(ExcelCellRefTest, CellTextsParseWithinTheSheetLimits) {
    struct Case {
        const char* text;
        std::optional<CellRef> cell;
    };
    const Case cases[] = {
        {"A1", CellRef{1, 1}},   {"$C$5", CellRef{5, 3}},
        {"c5", CellRef{5, 3}},   {"AA10", CellRef{10, 27}},
        {" B2 ", CellRef{2, 2}}, {"XFD1048576", CellRef{1048576, 16384}},
        {"XFE1", std::nullopt},  {"A1048577", std::nullopt},
        {"A0", std::nullopt},    {"A01", std::nullopt},
        {"1A", std::nullopt},    {"A", std::nullopt},
        {"", std::nullopt},      {"A 1", std::nullopt},
        {"A1:B2", std::nullopt}, {"ABCD1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellRef::parse(QString::fromLatin1(c.text)), c.cell) << c.text;
}

TEST(ExcelCellRefTest, ColumnLettersRoundTrip) {
    // Column letters count in base 26 without a zero: Z is 26, AA is 26 + 1 = 27 and ZZ is 26 * 26
    // + 26 = 702. The cases sit on both sides of each change in length.
    const std::pair<int, const char*> cases[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [number, letters] : cases) {
        EXPECT_EQ(CellRef::columnName(number), QString::fromLatin1(letters));
        EXPECT_EQ(CellRef::parse(QString::fromLatin1(letters) + QStringLiteral("7")),
                  (CellRef{7, number}));
    }
    // The corners may come in any order: from D9 and B2, first takes the smaller row and column
    // and last the larger.
    const auto r = RangeRef::parse(QStringLiteral("D9"), QStringLiteral("B2"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, (CellRef{2, 2}));
    EXPECT_EQ(r->last, (CellRef{9, 4}));
}

// A text turns into a number only if the number would show the same text again. 007 would lose its
// zeros and 1e5 its spelling, so both stay texts, as do a leading plus sign and a leading blank.
TEST_F(ExcelWorkbookTest, TypedTextsBecomeNumbersOnlyWhenNothingIsLost) {
    struct Case {
        const char* text;
        bool number;
    };
    const Case cases[] = {
        {"42", true},
        {"-3.5", true},
        {"0", true},
        {"123456789012345", true},
        {"1234567890123456", false}, // a 16th digit would be rounded away
        {"007", false},
        {"1e5", false},
        {"12-05-2024", false},
        {"=SUM(A1:A3)", false}, // never a formula
        {"+1", false},
        {" 5", false},
    };
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    int row = 1;
    for (const Case& c : cases)
        ws.setValue({row++, 1}, QString::fromLatin1(c.text));
    const XlsxReader r = saved(wb);
    // Cells are matched to cases by position alone, so this pass must run in the same order as the
    // writing: "42" is in A1 and " 5" in A11.
    row = 1;
    for (const Case& c : cases) {
        const auto cell = r.cell(QStringLiteral("A%1").arg(row++));
        ASSERT_TRUE(cell) << c.text;
        EXPECT_EQ(cell->isNumber, c.number) << c.text;
        if (c.number)
            EXPECT_EQ(cell->number, QString::fromLatin1(c.text).toDouble()) << c.text;
        else
            EXPECT_EQ(cell->text, QString::fromLatin1(c.text));
    }
}

TEST_F(ExcelWorkbookTest, TextsKeepEveryCharacterAndTheEmptyTextClears) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    const QString hebrew = QStringLiteral("דוח תיקיה");
    const QString russian = QStringLiteral("Отчёт <a & b> \"q\"");
    ws.setValue(at("A1"), hebrew);
    ws.setValue(at("B1"), russian);
    ws.setValue(at("C1"), QStringLiteral("gone"));
    // Setting an empty text takes the cell away instead of storing an empty one, which is why the
    // row reads back as two texts.
    ws.setValue(at("C1"), QString());
    const XlsxReader r = saved(wb);
    EXPECT_EQ(r.text(QStringLiteral("A1")), hebrew);
    EXPECT_EQ(r.text(QStringLiteral("B1")), russian);
    EXPECT_EQ(r.rowTexts(1), (QStringList{hebrew, russian}));
    // A cell holds at most 32767 characters, and one more raises an error rather than cutting the
    // text.
    EXPECT_EQ(raisedBy([&] { ws.setValue(at("D1"), QString(32768, QLatin1Char('x'))); }).number,
              1004);
}

TEST_F(ExcelWorkbookTest, StylesReachTheFileWithColoursTurnedToRgb) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    ws.setValue(at("B2"), QStringLiteral("styled"));
    // Colours go in with red in the lowest byte and come out as RRGGBB. 39423 is 0x0099FF, so red
    // is FF, green 99 and blue 00, giving FF9900; 0xC0FFFF turns into FFFFC0 in the same way.
    ws.applyStyle(rangeOf("B2", "B2"), [](CellStyle& s) {
        s.bold = s.italic = s.underline = s.outline = true;
        s.size = 14;
        s.fontColor = 39423; // red 255, green 153, blue 0
        s.fill = 0xC0FFFF;   // red 255, green 255, blue 192
        s.align = HAlign::Right;
        s.wrap = true;
        s.numberFormat = "##############";
    });
    // An unstyled neighbour shows that the style stays within its range. It reads back with the
    // default size 11 and with empty texts for the colours nobody set.
    ws.setValue(at("C2"), QStringLiteral("plain"));
    const XlsxReader r = saved(wb);
    const auto b2 = r.cell(QStringLiteral("B2"));
    ASSERT_TRUE(b2);
    EXPECT_TRUE(b2->bold && b2->italic && b2->underline && b2->outline);
    EXPECT_EQ(b2->size, 14);
    EXPECT_EQ(b2->fontColor, QStringLiteral("FF9900"));
    EXPECT_EQ(b2->fill, QStringLiteral("FFFFC0"));
    EXPECT_EQ(b2->align, QStringLiteral("right"));
    EXPECT_TRUE(b2->wrap);
    EXPECT_EQ(b2->numberFormat, QStringLiteral("##############"));
    const auto c2 = r.cell(QStringLiteral("C2"));
    ASSERT_TRUE(c2);
    EXPECT_FALSE(c2->bold || c2->italic || c2->underline || c2->wrap);
    EXPECT_EQ(c2->size, 11);
    EXPECT_TRUE(c2->fontColor.isEmpty());
    EXPECT_TRUE(c2->fill.isEmpty());
}

TEST_F(ExcelWorkbookTest, BorderAroundDrawsOnlyTheOutsideOfTheRange) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    // The cells hold no text; the border alone must bring them into the file. In this range of two
    // rows and three columns each corner gets two sides and the middle cells, C2 and C3, one, with
    // no line between the rows.
    ws.borderAround(rangeOf("B2", "D3"), 0xFF8080);
    const XlsxReader r = saved(wb);
    struct Case {
        const char* cell;
        bool top, bottom, left, right;
    };
    const Case cases[] = {
        {"B2", true, false, true, false},  {"C2", true, false, false, false},
        {"D2", true, false, false, true},  {"B3", false, true, true, false},
        {"C3", false, true, false, false}, {"D3", false, true, false, true},
    };
    // 0xFF8080 has red 80 in its lowest byte, then green 80 and blue FF.
    const QString blue = QStringLiteral("8080FF");
    for (const Case& c : cases) {
        const auto cell = r.cell(QString::fromLatin1(c.cell));
        ASSERT_TRUE(cell) << c.cell;
        EXPECT_EQ(cell->borderTop, c.top ? blue : QString()) << c.cell;
        EXPECT_EQ(cell->borderBottom, c.bottom ? blue : QString()) << c.cell;
        EXPECT_EQ(cell->borderLeft, c.left ? blue : QString()) << c.cell;
        EXPECT_EQ(cell->borderRight, c.right ? blue : QString()) << c.cell;
    }
    // The cell just right of the range must not come into being.
    EXPECT_FALSE(r.cell(QStringLiteral("E2")));
}

TEST_F(ExcelWorkbookTest, ColumnStyleReachesOldAndNewCellsOfThatColumnOnly) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    ws.setValue(at("A1"), QStringLiteral("before"));
    ws.setValue(at("B1"), QStringLiteral("other column"));
    // A1 exists already and is restyled here, while A5 is created later and has to pick the style
    // up from its column.
    ws.applyColumnStyle(1, [](CellStyle& s) { s.align = HAlign::Left; });
    ws.setValue(at("A5"), QStringLiteral("after"));
    ws.setColumnWidth(1, 5);
    const XlsxReader r = saved(wb);
    EXPECT_EQ(r.cell(QStringLiteral("A1"))->align, QStringLiteral("left"));
    EXPECT_EQ(r.cell(QStringLiteral("A5"))->align, QStringLiteral("left"));
    EXPECT_EQ(r.cell(QStringLiteral("B1"))->align, QString());
    EXPECT_EQ(r.column(1).align, QStringLiteral("left"));
    EXPECT_EQ(r.column(1).width, 5);
    // Column 2 was given no width, which the reader reports as 0.
    EXPECT_EQ(r.column(2).width, 0);
    // Columns run from 1 to 16384, so these are the nearest numbers outside. A width may be 255 at
    // most, hence the refusal of 256 below.
    for (int bad : {0, 16385})
        EXPECT_EQ(raisedBy([&] { ws.setColumnWidth(bad, 5); }).number, 1004) << bad;
    EXPECT_EQ(raisedBy([&] { ws.setColumnWidth(1, 256); }).number, 1004);
}

TEST_F(ExcelWorkbookTest, NamesPageSetupAndSheetNameAreSaved) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    ws.setName(QStringLiteral("Tallybook Link List"));
    ws.pageSetup.orientation = PageSetup::Orientation::Landscape;
    ws.pageSetup.fitToPages = true;
    ws.pageSetup.pagesWide = 1;
    ws.pageSetup.pagesTall = 100;
    wb.defineName(QStringLiteral("FirstLink"), ws, at("A2"));
    wb.defineName(QStringLiteral("Total"), ws, at("A3"));
    // Names are compared without regard to case, so this replaces the first entry: two names
    // remain, and the moved one is found under its newer spelling with address A4.
    wb.defineName(QStringLiteral("firstlink"), ws, at("A4")); // same name, moved
    const XlsxReader r = saved(wb);
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Tallybook Link List")});
    EXPECT_EQ(r.definedNames().size(), 2);
    // The sheet name stands in quotes because it holds blanks, and the address is written in
    // absolute form.
    EXPECT_EQ(r.definedNames().value(QStringLiteral("firstlink")),
              QStringLiteral("'Tallybook Link List'!$A$4"));
    EXPECT_EQ(r.definedNames().value(QStringLiteral("Total")),
              QStringLiteral("'Tallybook Link List'!$A$3"));
    EXPECT_EQ(r.orientation(), QStringLiteral("landscape"));
    EXPECT_TRUE(r.fitToPage());
    EXPECT_EQ(r.fitToWidth(), 1);
    EXPECT_EQ(r.fitToHeight(), 100);
    EXPECT_FALSE(r.rightToLeft());

    // A name must not be readable as a cell address, in either the A1 or the R1C1 style, which
    // also rules out a lone "c". The others are empty, start with a digit, or hold a blank or a
    // hyphen.
    for (const char* bad : {"", "A1", "xfd12", "1st", "has space", "R1C1", "c", "a-b"})
        EXPECT_EQ(raisedBy([&] { wb.defineName(QString::fromLatin1(bad), ws, at("A1")); }).number,
                  1004)
            << bad;
}

TEST_F(ExcelWorkbookTest, SheetNamesTheFileCannotCarryAreRefused) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    EXPECT_EQ(ws.name(), QStringLiteral("Sheet1"));
    // nameProblem returns an empty text for a usable name, and setName raises an error for the
    // names it objects to. The longest name allowed has 31 characters.
    for (const QString& good :
         {QStringLiteral("File List"), QStringLiteral("דוח"), QString(31, QLatin1Char('x'))}) {
        EXPECT_TRUE(Worksheet::nameProblem(good).isEmpty()) << good.toStdString();
        ws.setName(good);
        EXPECT_EQ(ws.name(), good);
    }
    for (const QString& bad :
         {QString(), QString(32, QLatin1Char('x')), QStringLiteral("a/b"), QStringLiteral("a\\b"),
          QStringLiteral("[x]"), QStringLiteral("a:b"), QStringLiteral("a*"), QStringLiteral("a?"),
          QStringLiteral("'quoted'")}) {
        EXPECT_FALSE(Worksheet::nameProblem(bad).isEmpty()) << bad.toStdString();
        EXPECT_EQ(raisedBy([&] { ws.setName(bad); }).number, 1004) << bad.toStdString();
    }
    // A refused name leaves the old one in place, here the last of the good ones.
    EXPECT_EQ(ws.name(), QString(31, QLatin1Char('x')));
}

TEST_F(ExcelWorkbookTest, SavingReplacesWholeFilesAndLeavesNothingHalfWritten) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    ws.setValue(at("A1"), QStringLiteral("first"));
    const QString path = home().path(QStringLiteral("book.xlsx"));
    wb.save(path);
    ws.setValue(at("A1"), QStringLiteral("second"));
    wb.save(path);
    EXPECT_EQ(XlsxReader(path).text(QStringLiteral("A1")), QStringLiteral("second"));
    // Hidden files are listed too, so a temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(home().root()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("book.xlsx")});

    // Saving does not create the missing folder; it raises error 75.
    const QString missing = home().path(QStringLiteral("no such folder/book.xlsx"));
    EXPECT_EQ(raisedBy([&] { wb.save(missing); }).number, 75);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A save can be given up at any moment before the file takes its name, the
// library's last step included: the counts are asked for again after it.
TEST_F(ExcelWorkbookTest, ASaveGivenUpBeforeTheRenameLeavesNothing) {
    enum class GiveUp { Never, WhileRowsAreWritten, DuringTheLastStep };
    struct Case {
        const char* name;
        GiveUp when;
        bool saved;
        bool lastStepTold;
    };
    // The order of a save is: row counts while writing, word of the last step, one more count,
    // then the rename. Giving up among the rows means that the last step is never announced;
    // giving up during it takes effect at the final count.
    const Case cases[] = {
        {"never", GiveUp::Never, true, true},
        {"while the rows are written", GiveUp::WhileRowsAreWritten, false, false},
        {"during the last step", GiveUp::DuringTheLastStep, false, true},
    };
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    for (int row = 1; row <= 1000; ++row)
        ws.setValue(CellRef{row, 1}, QStringLiteral("row %1").arg(row));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home().path(QStringLiteral("book.xlsx"));
        // The cases share one path, so a book left by an earlier case would spoil the folder
        // listing below.
        QFile::remove(path);
        // Shared by both callbacks: the second one cannot stop the save itself, so it sets this
        // flag and the next count returns false.
        bool giveUp = false;
        int lastStepTold = 0;
        int countsAfterLastStep = 0;
        const bool saved = wb.save(
            path,
            [&](int rows) {
                if (lastStepTold)
                    ++countsAfterLastStep;
                // Comparing with >= means that the count need not be reported at exactly 500; the
                // 1000 rows leave room for a stop midway.
                if (c.when == GiveUp::WhileRowsAreWritten && rows >= 500)
                    giveUp = true;
                return !giveUp;
            },
            [&] {
                ++lastStepTold;
                if (c.when == GiveUp::DuringTheLastStep)
                    giveUp = true;
            });
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(lastStepTold, c.lastStepTold ? 1 : 0);
        if (c.lastStepTold) {
            EXPECT_EQ(countsAfterLastStep, 1) << "asked once more after the last step";
        }
        EXPECT_EQ(QDir(home().root()).entryList(QDir::Files | QDir::Hidden),
                  c.saved ? QStringList{QStringLiteral("book.xlsx")} : QStringList())
            << "no workbook and no temporary file when given up";
        if (c.saved) {
            EXPECT_EQ(XlsxReader(path).text(QStringLiteral("A1000")), QStringLiteral("row 1000"));
        }
    }
}

TEST_F(ExcelWorkbookTest, ExportFilesGetNewNamesInTheExportFolder) {
    const QString folder = AppPaths::home() + QStringLiteral("/export");
    struct Case {
        QString stem;
        QString file;
    };
    // The order matters, because reserving a name creates its file and so pushes the next equal
    // stem on to (2) and (3). In the fourth stem the leading dots go, and both slashes and the
    // line break turn into underscores. Three dots leave nothing, so the fallback name is used.
    const Case cases[] = {
        {QStringLiteral("File List"), QStringLiteral("File List.xlsx")},
        {QStringLiteral("File List"), QStringLiteral("File List (2).xlsx")},
        {QStringLiteral("File List"), QStringLiteral("File List (3).xlsx")},
        {QStringLiteral("../up/and\naway"), QStringLiteral("_up_and_away.xlsx")},
        {QStringLiteral("..."), QStringLiteral("Workbook.xlsx")},
    };
    for (const Case& c : cases) {
        const QString path = reserveExportFile(c.stem);
        EXPECT_EQ(path.toStdString(), (folder + QLatin1Char('/') + c.file).toStdString());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

TEST_F(ExcelWorkbookTest, AnExportFolderThatCannotBeMadeIsAnError) {
    // A plain file in the folder's place keeps the folder from being made.
    QFile blocker(AppPaths::home() + QStringLiteral("/export"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(raisedBy([] { exportFolder(); }).number, 75);
    EXPECT_EQ(raisedBy([] { reserveExportFile(QStringLiteral("x")); }).number, 75);
}

TEST(ExcelTextWidthTest, EstimatesFollowTheTextAndItsFont) {
    const CellStyle plain;
    CellStyle bold;
    bold.bold = true;
    CellStyle large;
    large.size = 22;
    const QString path = QStringLiteral("/home/user/documents/report.odt");
    // An empty text gets no margin either, so its estimate is exactly 0.
    EXPECT_EQ(estimateColumnWidth(QString(), plain), 0);
    EXPECT_GT(estimateColumnWidth(path, plain), estimateColumnWidth(QStringLiteral("12"), plain));
    EXPECT_GT(estimateColumnWidth(QStringLiteral("No"), bold),
              estimateColumnWidth(QStringLiteral("No"), plain));
    // The estimate is a text part that grows with the font size plus a fixed margin of 1. The
    // margin is taken off first, because only the rest doubles from the default size 11 to 22.
    EXPECT_NEAR(estimateColumnWidth(path, large) - 1, 2 * (estimateColumnWidth(path, plain) - 1),
                0.05);
    EXPECT_GT(estimateColumnWidth(QStringLiteral("文書文書"), plain),
              estimateColumnWidth(QStringLiteral("abcd"), plain));
    // Only the widest line counts, so the short first line adds nothing.
    EXPECT_EQ(estimateColumnWidth(QStringLiteral("short\n") + path, plain),
              estimateColumnWidth(path, plain));
    // About one width unit per digit, plus the margins.
    EXPECT_NEAR(estimateColumnWidth(QStringLiteral("1234567890"), plain), 11, 0.01);
}

TEST_F(ExcelWorkbookTest, AutoFitSizesToTheWidestCellAndSparesEmptyColumns) {
    Workbook wb;
    Worksheet& ws = wb.addSheet();
    ws.setValue(at("A1"), QStringLiteral("1"));
    ws.setValue(at("A2"), QStringLiteral("1234567890"));
    // 400 wide letters go far beyond the largest width allowed, so the fitted width stops at 255.
    ws.setValue(at("B1"), QString(400, QLatin1Char('m')));
    // These cells have a style but no text, so fitting leaves column 3 at the 7 set by hand.
    ws.applyStyle(rangeOf("C1", "C3"), [](CellStyle& s) { s.bold = true; });
    ws.setColumnWidth(3, 7);
    for (int c = 1; c <= 3; ++c)
        ws.autoFitColumn(c);
    const XlsxReader r = saved(wb);
    // The longer text in A2 decides: ten digits and the margin of 1 make 11.
    EXPECT_NEAR(r.column(1).width, 11, 0.01);
    EXPECT_EQ(r.column(2).width, 255);
    EXPECT_EQ(r.column(3).width, 7);
}
