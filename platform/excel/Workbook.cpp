/*
 * Turns sheets held in memory into an .xlsx file through libxlsxwriter. save reserves a temporary
 * file beside the target, has writeSheet copy each sheet into a library workbook, adds the defined
 * names, closes the workbook to produce the file and renames it over the target. One RowCounter
 * runs through all the sheets and throws SaveGivenUp out of writeSheet when the progress callback
 * answers false. Library error codes pass through check, which turns them into an AppError.
 * Defined names hold plain pointers to their sheets, so a named sheet must still exist when save
 * runs.
 */
#include "Workbook.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace excel {

namespace {

constexpr long kObjectError = 1004;
constexpr long kWriteError = 75; // path/file access error

const QString kSource = QStringLiteral("Workbook");

uint8_t lxwAlign(HAlign a) {
    switch (a) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross:
        return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

// One library format per style of the sheet; the default style needs none.
class FormatCache {
public:
    // The slots are sized once from the style list, which is held by reference, so the sheet must
    // not gain styles while the cache is in use.
    FormatCache(lxw_workbook* wb, const std::vector<CellStyle>& styles)
        : m_wb(wb), m_styles(styles), m_formats(styles.size(), nullptr) {}

    lxw_format* get(StyleId id) {
        if (id == 0)
            return nullptr;
        // Made on first use: a style that no column or cell still refers to adds no format, and a
        // thousand cells of style 3 share one.
        if (!m_formats[id])
            m_formats[id] = make(m_styles[id]);
        return m_formats[id];
    }

private:
    // Sets only what the style asks for and leaves the library's defaults elsewhere. The format
    // belongs to the workbook, which frees it, so the cache must not.
    lxw_format* make(const CellStyle& s) {
        lxw_format* f = workbook_add_format(m_wb);
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (s.outline)
            format_set_font_outline(f);
        if (s.size > 0)
            format_set_font_size(f, s.size);
        if (s.fontColor)
            format_set_font_color(f, rgbFromColor(*s.fontColor));
        if (s.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgbFromColor(*s.fill));
        }
        // The sides are independent: one without a color gets no line, one with a color gets a
        // thin line in it.
        const auto side = [f](const std::optional<Color>& c, auto setStyle, auto setColor) {
            if (c) {
                setStyle(f, LXW_BORDER_THIN);
                setColor(f, rgbFromColor(*c));
            }
        };
        side(s.borderTop, format_set_top, format_set_top_color);
        side(s.borderBottom, format_set_bottom, format_set_bottom_color);
        side(s.borderLeft, format_set_left, format_set_left_color);
        side(s.borderRight, format_set_right, format_set_right_color);
        if (s.align != HAlign::General)
            format_set_align(f, lxwAlign(s.align));
        if (s.wrap)
            format_set_text_wrap(f);
        if (!s.numberFormat.empty())
            format_set_num_format(f, s.numberFormat.c_str());
        return f;
    }

    lxw_workbook* m_wb;
    const std::vector<CellStyle>& m_styles;
    std::vector<lxw_format*> m_formats;
};

// Why a write failed, in the user's words: a file error of the library
// carries the system's reason in errno, read right after the call.
QString reasonOf(lxw_error err, int cause) {
    // errno is meaningful only when the library was working on files. For other codes, such as an
    // overlong string, and when errno is 0, the library's own text is used.
    const bool onDisk = err == LXW_ERROR_CREATING_XLSX_FILE || err == LXW_ERROR_CREATING_TMPFILE ||
                        err == LXW_ERROR_READING_TMPFILE || err == LXW_ERROR_ZIP_FILE_OPERATION ||
                        err == LXW_ERROR_ZIP_FILE_ADD || err == LXW_ERROR_ZIP_CLOSE;
    if (onDisk && (cause == ENOSPC || cause == EDQUOT))
        return QStringLiteral("the disk is full");
    if (onDisk && cause != 0)
        return QString::fromLocal8Bit(std::strerror(cause));
    return QString::fromUtf8(lxw_strerror(err));
}

// Calls that only fill the workbook in memory leave cause at 0 and so get the library's text.
void check(lxw_error err, const QString& what, int cause = 0) {
    if (err != LXW_NO_ERROR)
        throw AppError(kWriteError, what + QStringLiteral(": ") + reasonOf(err, cause), kSource);
}

// Doubles inner apostrophes so that the quoted name does not end early in a formula: Year's end
// becomes 'Year''s end'.
QString quotedSheet(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

Q_LOGGING_CATEGORY(lcExcel, "tallybook.excel", QtWarningMsg)

// Thrown when the save's progress asks to stop.
struct SaveGivenUp {};

// Tells progress every so many rows: often enough to stop within moments,
// rarely enough to cost nothing.
constexpr int kRowsPerProgress = 256;

// Counts rows over the whole save, not per sheet. With 600 rows, progress is asked at 256 and 512,
// and save asks once more with 600 after closing. The callback is held by reference and must
// outlive the counter.
class RowCounter {
public:
    explicit RowCounter(const SaveProgress& progress) : m_progress(progress) {}
    void rowDone() {
        ++m_rows;
        if (m_rows % kRowsPerProgress == 0 && givenUp())
            throw SaveGivenUp{};
    }
    // Without a callback the save cannot be given up.
    bool givenUp() const { return m_progress && !m_progress(m_rows); }

private:
    const SaveProgress& m_progress;
    int m_rows = 0;
};

// Library indexes start at 0 while row and column numbers here start at 1; a cell's position in
// its row vector already is the library's column.
void writeSheet(lxw_workbook* wb, const Worksheet& sheet, RowCounter& counter) {
    FormatCache formats(wb, sheet.styles());
    const QByteArray name = sheet.name().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
    if (!ws)
        throw AppError(kObjectError,
                       QStringLiteral("The sheet \"%1\" cannot be added.").arg(sheet.name()),
                       kSource);
    if (sheet.rightToLeft)
        worksheet_right_to_left(ws);
    const PageSetup& page = sheet.pageSetup;
    if (page.orientation == PageSetup::Orientation::Landscape)
        worksheet_set_landscape(ws);
    else if (page.orientation == PageSetup::Orientation::Portrait)
        worksheet_set_portrait(ws);
    if (page.fitToPages)
        worksheet_fit_to_pages(ws, static_cast<uint16_t>(page.pagesWide),
                               static_cast<uint16_t>(page.pagesTall));
    for (const auto& [number, col] : sheet.columns()) {
        const auto c = static_cast<lxw_col_t>(number - 1);
        lxw_format* f = formats.get(col.style);
        // The library takes width and format together, so a column that has only a style is passed
        // the default width.
        check(worksheet_set_column(ws, c, c, col.width.value_or(LXW_DEF_COL_WIDTH), f),
              QStringLiteral("Column %1").arg(number));
    }
    for (const auto& [number, row] : sheet.rows()) {
        const auto r = static_cast<lxw_row_t>(number - 1);
        for (std::size_t i = 0; i < row.size(); ++i) {
            const Cell& cell = row[i];
            const auto c = static_cast<lxw_col_t>(i);
            lxw_format* f = formats.get(cell.style);
            lxw_error err = LXW_NO_ERROR;
            if (const auto* d = std::get_if<double>(&cell.value)) {
                err = worksheet_write_number(ws, r, c, *d, f);
            } else if (const auto* s = std::get_if<QString>(&cell.value)) {
                const QByteArray text = s->toUtf8();
                err = worksheet_write_string(ws, r, c, text.constData(), f);
            } else if (f) {
                // An empty cell is written only to carry its format; with neither value nor format
                // there is nothing to store.
                err = worksheet_write_blank(ws, r, c, f);
            }
            // Tested here as well as in check, so that the cell's name is not built for every cell
            // that succeeds.
            if (err != LXW_NO_ERROR)
                check(err, QStringLiteral("Cell %1").arg(
                               CellRef{number, static_cast<int>(i) + 1}.name()));
        }
        counter.rowDone();
    }
}

} // namespace

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

Worksheet& Workbook::addSheet() {
    // The number is the count before the push plus one, so the third sheet is Sheet3. The sheets
    // sit behind unique_ptr, so m_active, the names' pointers and references handed out earlier
    // stay valid when the vector grows.
    m_sheets.push_back(
        std::make_unique<Worksheet>(QStringLiteral("Sheet%1").arg(m_sheets.size() + 1)));
    m_active = m_sheets.back().get();
    return *m_active;
}

// A workbook starts without sheets; the first call makes one if addSheet has not.
Worksheet& Workbook::activeSheet() {
    return m_active ? *m_active : addSheet();
}

void Workbook::defineName(const QString& name, const Worksheet& sheet, CellRef cell) {
    // Letters, digits, "_" and "."; no cell reference, and not "R"/"C" alone.
    static const QRegularExpression valid(
        QStringLiteral("^[\\p{L}_\\\\][\\p{L}\\p{N}_.\\\\]{0,254}$"));
    // Row and column notation is refused in either case, for example R, c, RC or R2C3, as a
    // formula could read it as a reference.
    static const QRegularExpression rowCol(QStringLiteral("^(?i)(r|c|r[0-9]*c[0-9]*)$"));
    if (!valid.match(name).hasMatch() || CellRef::parse(name) || rowCol.match(name).hasMatch())
        throw AppError(kObjectError, QStringLiteral("\"%1\" cannot be a name.").arg(name), kSource);
    for (Name& n : m_names) {
        // Names are the same when they differ only in case: defining TOTAL after Total replaces
        // that entry, spelling included.
        if (n.name.compare(name, Qt::CaseInsensitive) == 0) {
            n = Name{name, &sheet, cell};
            return;
        }
    }
    m_names.push_back(Name{name, &sheet, cell});
}

// On every exit before the rename succeeds, temp's destructor removes the temporary file and the
// target is untouched.
bool Workbook::save(const QString& path, const SaveProgress& progress,
                    const SaveFinishing& finishing) const {
    const QFileInfo target(path);
    // It lies in the target's folder because a rename works only within one file system.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.~XXXXXX.xlsx"));
    if (!temp.open())
        throw AppError(
            kWriteError,
            QStringLiteral("Cannot write in the folder %1: %2")
                .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString()),
            kSource);
    // Only the reserved name is needed, since the library opens the file by name. Closing does not
    // delete it.
    temp.close();
    const QByteArray tempName = QFile::encodeName(temp.fileName());

    lxw_workbook* wb = workbook_new(tempName.constData());
    if (!wb)
        throw AppError(kWriteError, QStringLiteral("Cannot start the workbook file."), kSource);
    RowCounter counter(progress);
    try {
        for (const auto& sheet : m_sheets)
            writeSheet(wb, *sheet, counter);
        for (const Name& n : m_names) {
            const QByteArray name = n.name.toUtf8();
            // Column 2, row 5 of Sheet1 gives ='Sheet1'!$B$5. The arg calls act on the last
            // literal alone, so a percent sign in the sheet name stays as it is.
            const QByteArray formula =
                (QStringLiteral("=") + quotedSheet(n.sheet->name()) +
                 QStringLiteral("!$%1$%2").arg(CellRef::columnName(n.cell.column)).arg(n.cell.row))
                    .toUtf8();
            check(workbook_define_name(wb, name.constData(), formula.constData()),
                  QStringLiteral("Name %1").arg(n.name));
        }
    } catch (const SaveGivenUp&) {
        // Nothing was written yet: the file is made only on close.
        noteSwallowed(lcExcel);
        // Frees the workbook without producing a file, whereas workbook_close would first assemble
        // and compress everything added so far.
        lxw_workbook_free(wb);
        return false;
    } catch (...) {
        // Closing also frees the workbook; whatever it writes has the temporary name and goes with
        // temp.
        workbook_close(wb);
        throw;
    }
    if (finishing)
        finishing();
    // A successful call need not reset errno, so an old value is cleared first, and the new one is
    // saved before building the message can change it.
    errno = 0;
    // This frees wb even when it fails, so wb must not be used afterwards.
    const lxw_error closed = workbook_close(wb);
    const int cause = errno;
    check(closed, QStringLiteral("Writing %1").arg(QDir::toNativeSeparators(path)), cause);
    // Given up while the file was compressed: the whole file goes with temp.
    if (counter.givenUp()) {
        qCInfo(lcExcel) << "the save was given up while the file was compressed";
        return false;
    }
    // An existing target is replaced in one step: a reader finds either the old file or the
    // complete new one.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        throw AppError(kWriteError,
                       QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(path)),
                       kSource);
    // The file now has the target's name, so nothing is left for temp to remove.
    temp.setAutoRemove(false);
    return true;
}

} // namespace excel
