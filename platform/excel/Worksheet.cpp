/*
 * Keeps one sheet's cells, columns and styles in memory for editing. Rows are stored by number
 * only where needed, each as a vector whose gaps are blank cells, and cells and columns hold ids
 * into one shared style list that only grows. setValue reaches its cell through touch, while the
 * style methods run a Restyler that copies a style, changes it and has intern find or add its id.
 * A column's style is the starting look of cells still blank, so code that brings a cell into use
 * must copy it first.
 */
#include "Worksheet.h"

#include "TextWidth.h"

#include "platform/core/AppError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace excel {

namespace {

constexpr long kObjectError_Worksheet = 1004;
constexpr double kMaxColumnWidth = 255;

// Up to 15 significant digits: a longer run of digits would lose some as a
// number, so it stays text.
bool readsAsNumber(const QString& text, double* out) {
    // Only plain decimals pass: -12.50 becomes a number, while 007, +5, .5 and 1e5 stay text and
    // keep their spelling.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch())
        return false;
    const auto digits =
        std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (digits > 15)
        return false;
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok;
}

} // namespace

QString Cell::displayText() const {
    if (const auto* d = std::get_if<double>(&value)) {
        if (*d == static_cast<double>(static_cast<long long>(*d)) && std::abs(*d) < 1e15)
            return QString::number(static_cast<long long>(*d));
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 shows as 0.3.
        return QString::number(*d, 'g', 15);
    }
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    return QString();
}

Worksheet::Worksheet(QString name) : m_name(std::move(name)) {}

// Returns the first problem found. The length counts UTF-16 units, so a character outside the
// basic plane, such as an emoji, uses two of the 31.
QString Worksheet::nameProblem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("A sheet name cannot be empty.");
    if (name.size() > 31)
        return QStringLiteral("A sheet name cannot be longer than 31 characters.");
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar c : name) {
        if (forbidden.contains(c))
            return QStringLiteral(
                "A sheet name cannot contain any of the characters [ ] : * ? / \\.");
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return QStringLiteral("A sheet name cannot begin or end with an apostrophe.");
    return QString();
}

void Worksheet::setName(const QString& name) {
    if (const QString problem = nameProblem(name); !problem.isEmpty())
        throw AppError(kObjectError_Worksheet, problem, QStringLiteral("Worksheet"));
    m_name = name;
}

// A style's id is its index in m_styles. A new style is given the current size, which is the very
// place push_back then fills, so the two containers must change together.
StyleId Worksheet::intern(const CellStyle& style) {
    auto [it, added] = m_styleIds.try_emplace(style, static_cast<StyleId>(m_styles.size()));
    if (added)
        m_styles.push_back(style);
    return it->second;
}

// Creates the row and cells as needed: column 5 in a row of two cells adds three blank ones. The
// column must be at least 1, and the reference holds only until the row grows again.
Cell& Worksheet::touch(CellRef ref) {
    Row& row = m_rows[ref.row];
    if (static_cast<int>(row.size()) < ref.column)
        row.resize(ref.column);
    Cell& c = row[ref.column - 1];
    if (c.isBlank()) {
        // A new cell takes the look its column was given.
        if (auto col = m_columns.find(ref.column); col != m_columns.end())
            c.style = col->second.style;
    }
    return c;
}

void Worksheet::setValue(CellRef ref, const QString& text) {
    // Checked before touch, so a refused text leaves the sheet unchanged.
    if (text.size() > 32767)
        throw AppError(kObjectError_Worksheet,
                       QStringLiteral("A cell holds at most 32767 characters."),
                       QStringLiteral("Worksheet"));
    Cell& c = touch(ref);
    double number = 0;
    // Clearing drops the value only; a cell with a style keeps it and is still not blank.
    if (text.isEmpty())
        c.value = std::monostate{};
    else if (readsAsNumber(text, &number))
        c.value = number;
    else
        c.value = text;
}

// Looks up with find, so that reading never creates a row. A missing row, a row too short and a
// blank cell all give null.
const Cell* Worksheet::cell(CellRef ref) const {
    auto it = m_rows.find(ref.row);
    if (it == m_rows.end() || static_cast<int>(it->second.size()) < ref.column)
        return nullptr;
    const Cell& c = it->second[ref.column - 1];
    return c.isBlank() ? nullptr : &c;
}

namespace {

// Restyles cells; cells that share a style share the result, so a long range
// costs one style change per distinct style.
class Restyler {
public:
    // Keeps references only, so all three arguments must outlive the object.
    Restyler(const std::function<void(CellStyle&)>& change,
             const std::function<StyleId(const CellStyle&)>& intern,
             const std::vector<CellStyle>& styles)
        : m_change(change), m_intern(intern), m_styles(styles) {}

    StyleId operator()(StyleId from) {
        if (auto it = m_done.find(from); it != m_done.end())
            return it->second;
        // A copy, because intern may append to this same list and move its elements.
        CellStyle s = m_styles[from];
        m_change(s);
        const StyleId to = m_intern(s);
        m_done.emplace(from, to);
        return to;
    }

private:
    const std::function<void(CellStyle&)>& m_change;
    const std::function<StyleId(const CellStyle&)>& m_intern;
    const std::vector<CellStyle>& m_styles;
    std::map<StyleId, StyleId> m_done;
};

} // namespace

void Worksheet::applyStyle(const RangeRef& range, const std::function<void(CellStyle&)>& change) {
    // Must be a named std::function: Restyler stores a reference, and a lambda passed directly
    // would be converted to a temporary that is gone after the declaration.
    const std::function<StyleId(const CellStyle&)> intern = [this](const CellStyle& s) {
        return this->intern(s);
    };
    Restyler restyle(change, intern, m_styles);
    // The look a new cell takes from its column, for each column of the range.
    std::vector<StyleId> columnStyles;
    // Index 0 is the range's first column: for a range from C to E, column D is at index 1.
    for (int c = range.first.column; c <= range.last.column; ++c) {
        auto col = m_columns.find(c);
        columnStyles.push_back(col == m_columns.end() ? 0 : col->second.style);
    }
    for (int r = range.first.row; r <= range.last.row; ++r) {
        // Missing rows and cells are created here, since an empty cell must exist to carry a
        // style.
        Row& row = m_rows[r];
        if (static_cast<int>(row.size()) < range.last.column)
            row.resize(range.last.column);
        for (int c = range.first.column; c <= range.last.column; ++c) {
            Cell& cell = row[c - 1];
            // Without this step the change would start from the default style and the cell would
            // lose its column's look.
            if (cell.isBlank())
                cell.style = columnStyles[c - range.first.column];
            cell.style = restyle(cell.style);
        }
    }
}

// Each edge is a range one cell thick, and corners lie in two of them. For B2:D4, B2 is in top and
// left and ends up with both lines, because each change sets one side and leaves the others alone.
void Worksheet::borderAround(const RangeRef& range, Color color) {
    const RangeRef top{range.first, {range.first.row, range.last.column}};
    const RangeRef bottom{{range.last.row, range.first.column}, range.last};
    const RangeRef left{range.first, {range.last.row, range.first.column}};
    const RangeRef right{{range.first.row, range.last.column}, range.last};
    applyStyle(top, [color](CellStyle& s) { s.borderTop = color; });
    applyStyle(bottom, [color](CellStyle& s) { s.borderBottom = color; });
    applyStyle(left, [color](CellStyle& s) { s.borderLeft = color; });
    applyStyle(right, [color](CellStyle& s) { s.borderRight = color; });
}

void Worksheet::checkColumn(int column) {
    if (column < 1 || column > kMaxColumn)
        throw AppError(kObjectError_Worksheet, QStringLiteral("There is no column %1.").arg(column),
                       QStringLiteral("Worksheet"));
}

void Worksheet::setColumnWidth(int column, double width) {
    checkColumn(column);
    if (width < 0 || width > kMaxColumnWidth)
        throw AppError(kObjectError_Worksheet,
                       QStringLiteral("A column width must lie between 0 and 255 characters."),
                       QStringLiteral("Worksheet"));
    m_columns[column].width = width;
}

void Worksheet::applyColumnStyle(int column, const std::function<void(CellStyle&)>& change) {
    checkColumn(column);
    const std::function<StyleId(const CellStyle&)> intern = [this](const CellStyle& s) {
        return this->intern(s);
    };
    // One Restyler serves the column and its cells, so cells that shared the column's style still
    // share its new id.
    Restyler restyle(change, intern, m_styles);
    Column& col = m_columns[column];
    col.style = restyle(col.style);
    for (auto& [number, row] : m_rows) {
        // Blank cells are passed over: they take the new style from m_columns once touch or
        // applyStyle brings them into use.
        if (static_cast<int>(row.size()) >= column && !row[column - 1].isBlank())
            row[column - 1].style = restyle(row[column - 1].style);
    }
}

void Worksheet::autoFitColumn(int column) {
    checkColumn(column);
    double widest = 0;
    for (const auto& [number, row] : m_rows) {
        if (static_cast<int>(row.size()) < column)
            continue;
        const Cell& c = row[column - 1];
        // Cells that have a style but no value do not count towards the width.
        if (!std::holds_alternative<std::monostate>(c.value))
            widest = std::max(widest, estimateColumnWidth(c.displayText(), m_styles[c.style]));
    }
    // An estimate of 300 is cut to 255, the same limit that setColumnWidth enforces.
    if (widest > 0)
        m_columns[column].width = std::min(widest, kMaxColumnWidth);
}

} // namespace excel
