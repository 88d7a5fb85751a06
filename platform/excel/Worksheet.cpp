#include "Worksheet.h"

#include "TextWidth.h"

#include "platform/core/AppError.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace excel {

namespace {

constexpr long kObjectError = 1004;
constexpr double kMaxColumnWidth = 255;

// Up to 15 significant digits: a longer run of digits would lose some as a
// number, so it stays text.
bool readsAsNumber(const QString& text, double* out) {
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
        return QString::number(*d, 'g', 15);
    }
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    return QString();
}

Worksheet::Worksheet(QString name) : m_name(std::move(name)) {}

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
        throw AppError(kObjectError, problem, QStringLiteral("Worksheet"));
    m_name = name;
}

Cell& Worksheet::touch(CellRef ref) {
    auto [it, added] = m_cells.try_emplace({ref.row, ref.column});
    if (added) {
        // A new cell takes the look its column was given.
        if (auto col = m_columns.find(ref.column); col != m_columns.end() && col->second.style)
            it->second.style = *col->second.style;
    }
    return it->second;
}

void Worksheet::setValue(CellRef ref, const QString& text) {
    if (text.size() > 32767)
        throw AppError(kObjectError, QStringLiteral("A cell holds at most 32767 characters."),
                       QStringLiteral("Worksheet"));
    Cell& c = touch(ref);
    double number = 0;
    if (text.isEmpty())
        c.value = std::monostate{};
    else if (readsAsNumber(text, &number))
        c.value = number;
    else
        c.value = text;
}

const Cell* Worksheet::cell(CellRef ref) const {
    auto it = m_cells.find({ref.row, ref.column});
    return it == m_cells.end() ? nullptr : &it->second;
}

void Worksheet::applyStyle(const RangeRef& range, const std::function<void(CellStyle&)>& change) {
    for (int r = range.first.row; r <= range.last.row; ++r)
        for (int c = range.first.column; c <= range.last.column; ++c)
            change(touch({r, c}).style);
}

void Worksheet::borderAround(const RangeRef& range, Color color) {
    for (int r = range.first.row; r <= range.last.row; ++r) {
        for (int c = range.first.column; c <= range.last.column; ++c) {
            CellStyle& s = touch({r, c}).style;
            if (r == range.first.row)
                s.borderTop = color;
            if (r == range.last.row)
                s.borderBottom = color;
            if (c == range.first.column)
                s.borderLeft = color;
            if (c == range.last.column)
                s.borderRight = color;
        }
    }
}

void Worksheet::checkColumn(int column) {
    if (column < 1 || column > kMaxColumn)
        throw AppError(kObjectError, QStringLiteral("There is no column %1.").arg(column),
                       QStringLiteral("Worksheet"));
}

void Worksheet::setColumnWidth(int column, double width) {
    checkColumn(column);
    if (width < 0 || width > kMaxColumnWidth)
        throw AppError(kObjectError,
                       QStringLiteral("A column width must lie between 0 and 255 characters."),
                       QStringLiteral("Worksheet"));
    m_columns[column].width = width;
}

void Worksheet::applyColumnStyle(int column, const std::function<void(CellStyle&)>& change) {
    checkColumn(column);
    Column& col = m_columns[column];
    CellStyle style = col.style.value_or(CellStyle{});
    change(style);
    col.style = style;
    for (auto& [key, c] : m_cells) {
        if (key.second == column)
            change(c.style);
    }
}

void Worksheet::autoFitColumn(int column) {
    checkColumn(column);
    double widest = 0;
    for (const auto& [key, c] : m_cells) {
        if (key.second == column)
            widest = std::max(widest, estimateColumnWidth(c.displayText(), c.style));
    }
    if (widest > 0)
        m_columns[column].width = std::min(widest, kMaxColumnWidth);
}

} // namespace excel
