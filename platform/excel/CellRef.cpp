/*
 * Converts between cell texts such as "$C$5" and row and column numbers, and builds ranges with
 * ordered corners. Parsing is strict: the whole text must fit the pattern, and the limits are
 * checked last.
 */
#include "CellRef.h"

#include <algorithm>

namespace excel {

std::optional<CellRef> CellRef::parse(const QString& text) {
    const QString t = text.trimmed().toUpper();
    int i = 0;
    const int n = static_cast<int>(t.size());
    if (i < n && t[i] == QLatin1Char('$'))
        ++i;
    long long column = 0;
    const int lettersFrom = i;
    while (i < n && t[i] >= QLatin1Char('A') && t[i] <= QLatin1Char('Z') && i - lettersFrom < 3) {
        // Letters are digits of base 26 that run from 1 to 26: "XFD" gives 24, then 24 * 26 + 6 =
        // 630, then 630 * 26 + 4 = 16384.
        column = column * 26 + (t[i].unicode() - 'A' + 1);
        ++i;
    }
    if (i == lettersFrom)
        return std::nullopt;
    if (i < n && t[i] == QLatin1Char('$'))
        ++i;
    const int digitsFrom = i;
    long long row = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128 && i - digitsFrom < 8) {
        row = row * 10 + (t[i].unicode() - '0');
        ++i;
    }
    // Refuses text left over, such as a fourth letter or ninth digit, and a row that starts with
    // 0.
    if (i == digitsFrom || i != n || t[digitsFrom] == QLatin1Char('0'))
        return std::nullopt;
    if (column > kMaxColumn || row > kMaxRow)
        return std::nullopt;
    return CellRef{static_cast<int>(row), static_cast<int>(column)};
}

QString CellRef::columnName(int column) {
    QString name;
    // There is no zero digit, hence the c - 1: 28 gives "B", then 27 / 26 = 1 gives "A", so "AB".
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString CellRef::name() const {
    return columnName(column) + QString::number(row);
}

RangeRef RangeRef::between(CellRef a, CellRef b) {
    return RangeRef{{std::min(a.row, b.row), std::min(a.column, b.column)},
                    {std::max(a.row, b.row), std::max(a.column, b.column)}};
}

std::optional<RangeRef> RangeRef::parse(const QString& a, const QString& b) {
    const auto ca = CellRef::parse(a);
    const auto cb = CellRef::parse(b);
    if (!ca || !cb)
        return std::nullopt;
    return between(*ca, *cb);
}

} // namespace excel
