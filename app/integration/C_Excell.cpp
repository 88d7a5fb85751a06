/*
 * Builds a one-sheet workbook in memory, saves it to a reserved export file and has the desktop
 * open that file. openWorkbook comes first, since the other steps need its sheet; StoreExcelRow
 * then advances m_currentRow and fills that row, and the styling methods work on what is there.
 * SaveWorkbook, ShowSaved and DiscardSaved share m_savedPath and m_shown: an empty path means
 * nothing is saved, and a shown file is no longer deleted. Errors are raised as AppError, except
 * that openWorkbook shows them and returns false and WriteValue turns some into a cleared value.
 */
#include "C_Excell.h"

#include "platform/core/AppError.h"
#include "platform/desktop/Launcher.h"
#include "platform/excel/ExportFolder.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <array>
#include <utility>

using excel::CellRef;
using excel::CellStyle;
using excel::RangeRef;

namespace {

constexpr long kNotOpened = 1000;
constexpr long kNoObject = 91;
// The one number settleCellWrite answers by clearing the value; an AppError with another number
// leaves WriteValue.
constexpr long kObjectError = 1004;
constexpr long kInvalidCall = 5;
constexpr long kTypeMismatch = 13;
constexpr int kRowColumns = 26;
// Colours hold blue in the highest byte: 0x800000 is blue 128, a dark blue, and 0xC0FFFF below is
// red 255, green 255, blue 192, a light yellow.
constexpr long kHeaderFill = 0x800000;
constexpr long kHeaderFont = 0xFFFFFF;
constexpr long kHighlightFill = 0xC0FFFF;
constexpr int16_t kDefaultRowFontSize = 10;

struct AlignCode {
    int16_t code;
    excel::HAlign align;
};
// The size must match the entries: with a larger one the rest would be filled with code 0, which
// SetColumnAlignment would then accept.
constexpr std::array<AlignCode, 8> kAlignments{{
    {-4131, excel::HAlign::Left},
    {-4108, excel::HAlign::Center},
    {-4152, excel::HAlign::Right},
    {1, excel::HAlign::General},
    {5, excel::HAlign::Fill},
    {-4130, excel::HAlign::Justify},
    {7, excel::HAlign::CenterAcross},
    {-4117, excel::HAlign::Distributed},
}};

excel::Color colorValue(long color) {
    if (color < 0 || color > 0xFFFFFF)
        throw AppError(kObjectError, QStringLiteral("%1 is not a colour.").arg(color),
                       QStringLiteral("Font"));
    return static_cast<excel::Color>(color);
}

} // namespace

C_Excell::C_Excell() : C_Excell(QStringLiteral("C_Excell"), QString()) {}

C_Excell::C_Excell(QString className, QString fileStem)
    : m_className(std::move(className)), m_fileStem(std::move(fileStem)) {}

// Defined here because the unique_ptr needs the whole Workbook type to delete it, and the header
// only declares it.
C_Excell::~C_Excell() = default;

bool C_Excell::OpenExcelFile(QString& WorkSheetName, int32_t PageOrientation) {
    return openWorkbook(WorkSheetName, PageOrientation);
}

bool C_Excell::OpenExcelFile(const QString& WorkSheetName, int32_t PageOrientation) {
    QString name = WorkSheetName;
    return openWorkbook(name, PageOrientation);
}

bool C_Excell::openWorkbook(QString& WorkSheetName, std::optional<int32_t> PageOrientation) {
    if (WorkSheetName.isEmpty())
        WorkSheetName = QStringLiteral("Sheet1");
    try {
        // The folder the workbook will be shown from must be usable first.
        excel::exportFolder();
        // Built in a local first: when a step throws AppError, an earlier workbook and its saved
        // path stay in place.
        auto workbook = std::make_unique<excel::Workbook>();
        excel::Worksheet& ws = workbook->addSheet();
        ws.setName(WorkSheetName);
        ws.rightToLeft = false;
        if (PageOrientation)
            ws.pageSetup.orientation = *PageOrientation == 1
                                           ? excel::PageSetup::Orientation::Portrait
                                           : excel::PageSetup::Orientation::Landscape;
        ws.pageSetup.fitToPages = true;
        ws.pageSetup.pagesWide = 1;
        ws.pageSetup.pagesTall = 100;
        m_workbook = std::move(workbook);
        // Still valid after the move, which hands over the pointer and leaves the workbook where
        // it is on the heap.
        m_worksheet = &ws;
        m_savedPath.clear();
        m_shown = false;
        return true;
    } catch (const AppError& e) {
        MsgBox(e.Description() + QStringLiteral(" ") + QStringLiteral("MSExcel.") +
                   QStringLiteral("OpenExcelFile"),
               vbOKOnly);
        return false;
    }
}

excel::Worksheet& C_Excell::sheet() {
    if (!m_worksheet)
        throw AppError(kNoObject, QStringLiteral("Object variable or With block variable not set"),
                       m_className);
    return *m_worksheet;
}

// The same check as sheet() with another error number: StoreExcelRow and the colouring methods
// report 1000, the other users of the sheet 91.
excel::Worksheet& C_Excell::requireSheet() {
    if (!m_worksheet)
        throw AppError(kNotOpened,
                       QStringLiteral("You must first invoke the OpenExcelFile method before "
                                      "calling this ") +
                           QStringLiteral("method."),
                       m_className);
    return *m_worksheet;
}

RangeRef C_Excell::range(const QString& Cell1, const QString& Cell2) const {
    const auto r = RangeRef::parse(Cell1, Cell2);
    if (!r)
        throw AppError(kObjectError,
                       QStringLiteral("\"%1:%2\" is not a range of cells.").arg(Cell1, Cell2),
                       m_className);
    return *r;
}

void C_Excell::StoreExcelRow(const ExcelRowValues& values, const ExcelRowFormat& format) {
    excel::Worksheet& ws = requireSheet();
    // These checks come before the counter moves, so a row refused here uses up no row number.
    if (values.size() > kRowColumns || format.Labels.size() > kRowColumns)
        throw AppError(kInvalidCall, QStringLiteral("A row has the columns A to Z only."),
                       m_className);
    if (m_currentRow >= excel::kMaxRow)
        throw AppError(kObjectError,
                       QStringLiteral("The sheet has no row after row %1.").arg(excel::kMaxRow),
                       m_className);
    ++m_currentRow;
    const int row = m_currentRow;

    int first = 0;
    int last = 0;
    // first and last become the columns of the first and last given value, counted from 1: values
    // in B and D give 2 and 4. With a single value last stays 0 and is set to column Z further
    // down; with none the span is A to Z.
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        if (!values[i])
            continue;
        if (values[i]->isObject())
            throw AppError(kTypeMismatch, QStringLiteral("Type mismatch"), m_className);
        ws.setValue({row, i + 1}, values[i]->toString());
        if (first == 0)
            first = i + 1;
        else
            last = i + 1;
    }
    if (!format.Labels.empty() && format.Labels[0])
        m_workbook->defineName(*format.Labels[0], ws, {row, 1});

    // The font goes to all 26 columns, also to cells without a value; borders and fills below keep
    // to the columns first to last.
    const RangeRef rowSpan{{row, 1}, {row, kRowColumns}};
    std::optional<excel::Color> fontColor;
    if (format.FontColor)
        fontColor = colorValue(*format.FontColor);
    ws.applyStyle(rowSpan, [&](CellStyle& s) {
        s.bold = format.FontBold != 0;
        s.italic = format.FontItalic != 0;
        s.outline = format.FontOutline != 0;
        s.size = format.FontSize != 0 ? format.FontSize : kDefaultRowFontSize;
        if (fontColor)
            s.fontColor = fontColor;
    });

    if (first == 0)
        first = 1;
    if (last == 0)
        last = kRowColumns;
    // Runs after the row's font is set, so the white header font wins over FontColor within the
    // span.
    if (format.BorderHeader != 0) {
        for (int c = first; c <= last; ++c)
            ColorRowCell(c, kHeaderFill);
        ws.applyStyle({{row, first}, {row, last}},
                      [](CellStyle& s) { s.fontColor = static_cast<excel::Color>(kHeaderFont); });
    }
    // When both flags are set, this fill replaces the header's, while the header's font colour
    // stays.
    if (format.BorderAround) {
        for (int c = first; c <= last; ++c)
            ColorRowCell(c, kHighlightFill);
    }
}

// Works on the current row, so the counter has to be advanced before the call.
void C_Excell::ColorRowCell(int column, long color) {
    excel::Worksheet& ws = requireSheet();
    const RangeRef cell{{m_currentRow, column}, {m_currentRow, column}};
    const excel::Color fill = colorValue(color);
    ws.applyStyle(cell, [fill](CellStyle& s) { s.fill = fill; });
    ws.borderAround(cell, 0);
}

void C_Excell::CreateBorderHeader(const QString& Cell1, const QString& Cell2, long FontColor) {
    excel::Worksheet& ws = requireSheet();
    const RangeRef r = range(Cell1, Cell2);
    // Checked before the first change, so a bad colour leaves the range untouched.
    const excel::Color color = colorValue(FontColor);
    ws.borderAround(r, color);
    ws.applyStyle(r, [color](CellStyle& s) {
        s.fontColor = color;
        s.bold = true;
        s.underline = true;
        s.align = excel::HAlign::Center;
    });
}

void C_Excell::SetColor(const QString& Cell1, const QString& Cell2, long FontColor) {
    excel::Worksheet& ws = requireSheet();
    const RangeRef r = range(Cell1, Cell2);
    const excel::Color color = colorValue(FontColor);
    ws.applyStyle(r, [color](CellStyle& s) {
        s.fontColor = color;
        s.bold = true;
        s.align = excel::HAlign::Right;
    });
}

void C_Excell::WrapText(const QString& BeginCell, const QString& EndCell) {
    excel::Worksheet& ws = sheet();
    // With 12 rows written, "B" and "D" become B1 and D12; "B3" parses as a cell and stays as it
    // is.
    const auto cellOf = [](const QString& text, int row) {
        return CellRef::parse(text) ? text : text + QString::number(row);
    };
    const RangeRef r = range(cellOf(BeginCell, 1), cellOf(EndCell, m_currentRow));
    ws.applyStyle(r, [](CellStyle& s) { s.wrap = true; });
}

void C_Excell::AutoFitColumns(int16_t ColumnNo) {
    sheet().autoFitColumn(ColumnNo);
}

void C_Excell::SetColumnWidth(int16_t ColumnNo, int16_t W) {
    sheet().setColumnWidth(ColumnNo, W);
}

void C_Excell::SetColumnAlignment(int16_t ColumnNo, int16_t xlAlign) {
    excel::Worksheet& ws = sheet();
    for (const AlignCode& a : kAlignments) {
        if (a.code == xlAlign) {
            ws.applyColumnStyle(ColumnNo, [&a](CellStyle& s) { s.align = a.align; });
            return;
        }
    }
    throw AppError(kObjectError, QStringLiteral("%1 is no horizontal alignment.").arg(xlAlign),
                   m_className);
}

void C_Excell::MakeVisible() {
    SaveWorkbook();
    ShowSaved();
}

bool C_Excell::SaveWorkbook(const std::function<bool(int rows)>& progress,
                            const std::function<void()>& finishing) {
    excel::Worksheet& ws = sheet();
    // Only a save without a path claims a name; a repeated one writes to the same path, and if it
    // fails the path is kept.
    const bool reserved = m_savedPath.isEmpty();
    if (reserved)
        m_savedPath = excel::reserveExportFile(m_fileStem.isEmpty() ? ws.name() : m_fileStem);
    // A name claimed here goes again when nothing whole can be left under it.
    const auto release = [&] {
        if (reserved)
            DiscardSaved();
    };
    try {
        if (m_workbook->save(m_savedPath, progress, finishing))
            return true;
    } catch (const AppError&) {
        release();
        throw;
    }
    release();
    return false;
}

void C_Excell::ReleaseWorkbook() {
    // Cleared together with its owner, since it points into the workbook; sheet() then raises an
    // error instead of using freed memory. m_savedPath stays for ShowSaved.
    m_worksheet = nullptr;
    m_workbook.reset();
}

void C_Excell::DiscardSaved() {
    if (m_shown || m_savedPath.isEmpty())
        return;
    QFile::remove(m_savedPath);
    m_savedPath.clear();
}

void C_Excell::ShowSaved() {
    if (m_shown || m_savedPath.isEmpty())
        return;
    // Set before opening and kept if that fails: DiscardSaved then leaves the file that the
    // message names, and a second call does not open it again.
    m_shown = true;
    if (!desktop::launcher().openUrl(QUrl::fromLocalFile(m_savedPath)))
        MsgBox(QStringLiteral("The workbook was saved as %1, but no program could be started to "
                              "show it.")
                   .arg(QDir::toNativeSeparators(m_savedPath)),
               vbOKOnly | vbExclamation);
}

void C_Excell::settleCellWrite(const std::optional<AppError>& error, QString& Value) {
    if (!error)
        return;
    if (error->Number() == kObjectError)
        Value.clear();
    else
        throw *error;
}

void C_Excell::WriteValue(const QString& Label, QString& Value) {
    std::optional<AppError> error;
    try {
        excel::Worksheet& ws = sheet();
        // "C5", or a range "A1:B2" that takes the value in every cell.
        const QStringList ends = Label.split(QLatin1Char(':'));
        // A label without a colon gives one part that is both first and last, so "C5" is read as
        // C5 to C5. Three parts, as in "A1:B2:C3", are refused with 1004, which clears Value.
        const auto target = ends.size() <= 2 ? RangeRef::parse(ends.first(), ends.last())
                                             : std::optional<RangeRef>();
        if (!target)
            throw AppError(kObjectError, QStringLiteral("\"%1\" is not a cell.").arg(Label),
                           m_className);
        for (int r = target->first.row; r <= target->last.row; ++r)
            for (int c = target->first.column; c <= target->last.column; ++c)
                ws.setValue({r, c}, Value);
    } catch (const AppError& e) {
        error = e;
    }
    settleCellWrite(error, Value);
}

void C_Excell::WriteValue(const QString& Label, const QString& Value) {
    // The copy takes the clearing, so the caller's text stays.
    QString v = Value;
    WriteValue(Label, v);
}
