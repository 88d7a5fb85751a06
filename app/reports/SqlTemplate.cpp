#include "SqlTemplate.h"

#include "app/foundation/StringRoutines.h"
#include "app/foundation/ValueConversions.h"

namespace SqlTemplate {

namespace {

bool isKeyChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString nameOf(const clsSqlParam& p) {
    return p.param_name.isEmptyOrNull() ? QString() : p.param_name.toString();
}

int32_t kindOf(const clsSqlParam& p) {
    return p.param_type.isNumeric() ? static_cast<int32_t>(p.param_type.toDouble()) : 0;
}

// Whether the key of name stands at position at (the "%").
bool keyAt(const QString& text, qsizetype at, const QString& name) {
    if (name.isEmpty() || text[at] != QLatin1Char('%'))
        return false;
    const qsizetype end = at + 1 + name.size();
    if (end > text.size() || QStringView(text).mid(at + 1, name.size()) != name)
        return false;
    return end == text.size() || !isKeyChar(text[end]);
}

// Whether a parameter's key is replaced at all.
bool replaces(const clsSqlParam& p) {
    const int32_t kind = kindOf(p);
    if (kind == 1 || kind == 4)
        return false;
    if (kind == 2 || kind == 3)
        return HasValue(p.Value);
    return true;
}

} // namespace

QStringList Pieces(const QString& matrix) {
    return SplitByDelimiterPair(matrix, QLatin1Char('{'), QLatin1Char('}'));
}

bool HoldsKey(const QString& text, const QString& name) {
    for (qsizetype at = text.indexOf(QLatin1Char('%')); at >= 0;
         at = text.indexOf(QLatin1Char('%'), at + 1))
        if (keyAt(text, at, name))
            return true;
    return false;
}

ado::SqlCondition Apply(const QString& matrix, const SqlParamCollection& params) {
    QStringList pieces = Pieces(matrix);
    for (const auto& p : params) {
        if (!p)
            continue;
        const int32_t kind = kindOf(*p);
        if ((kind == 2 || kind == 3) && !HasValue(p->Value)) {
            const QString name = nameOf(*p);
            pieces.removeIf([&](const QString& piece) { return HoldsKey(piece, name); });
        }
    }
    const QString joined = JoinCollection(pieces);

    ado::SqlCondition out;
    bool inLiteral = false;
    qsizetype i = 0;
    while (i < joined.size()) {
        const QChar c = joined[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside a literal toggles twice and stays inside.
            inLiteral = !inLiteral;
            out.text += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('%')) {
            const clsSqlParam* hit = nullptr;
            for (const auto& p : params)
                if (p && keyAt(joined, i, nameOf(*p))) {
                    hit = p.get();
                    break;
                }
            if (hit && replaces(*hit)) {
                if (inLiteral) {
                    out.text += hit->QuotedLiteralText();
                } else {
                    out.text += QLatin1Char('?');
                    out.params.push_back(hit->BindValue());
                }
                i += 1 + nameOf(*hit).size();
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

} // namespace SqlTemplate
