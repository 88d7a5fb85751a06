#include "SqlTemplate.h"

#include "app/foundation/StringRoutines.h"
#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcReports)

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

namespace {

// What a key may become where it stands.
enum class Place { Code, PlainText, EscapeText, DoubleQuotedText, Elsewhere };

Place placeOf(const ado::Token& t) {
    switch (t.kind) {
    case ado::TokenKind::String:
        return Place::PlainText;
    case ado::TokenKind::EscapeString:
        return Place::EscapeText;
    case ado::TokenKind::DoubleQuoted:
        return Place::DoubleQuotedText;
    case ado::TokenKind::Comment:
    case ado::TokenKind::QuotedName:
    case ado::TokenKind::DollarString:
    case ado::TokenKind::UnicodeString:
    case ado::TokenKind::Date:
        return Place::Elsewhere;
    default:
        return Place::Code;
    }
}

// The value's text as it may stand inside a text of that form: the quote
// that closes the text doubled, and on the server's escape form the
// backslash too.
QString escapedFor(Place place, const clsSqlParam& p) {
    QString text = p.LiteralText();
    if (place == Place::DoubleQuotedText)
        return text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (place == Place::EscapeText)
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

ado::SqlCondition Apply(const QString& matrix, const SqlParamCollection& params,
                        ado::SqlDialect dialect) {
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
    std::vector<ado::Token> tokens;
    try {
        tokens = ado::tokenize(joined, dialect);
    } catch (const AppError&) {
        noteSwallowed(lcReports);
        // The engine refuses the text as well; no value goes into it.
        out.text = joined;
        return out;
    }
    // The place of every character: the place of the token it belongs to.
    std::vector<Place> places(static_cast<size_t>(joined.size()), Place::Code);
    for (const ado::Token& t : tokens)
        std::fill_n(places.begin() + t.pos, t.text.size(), placeOf(t));
    const auto placeAt = [&](qsizetype i) { return places[static_cast<size_t>(i)]; };

    qsizetype i = 0;
    while (i < joined.size()) {
        if (joined[i] == QLatin1Char('%')) {
            const clsSqlParam* hit = nullptr;
            for (const auto& p : params)
                if (p && keyAt(joined, i, nameOf(*p))) {
                    hit = p.get();
                    break;
                }
            const qsizetype length = hit ? 1 + nameOf(*hit).size() : 0;
            // A key is one piece of code or lies within one text.
            const Place place = placeAt(i);
            bool whole = hit != nullptr;
            for (qsizetype k = i; whole && k < i + length; ++k)
                whole = placeAt(k) == place;
            if (whole && replaces(*hit) && place != Place::Elsewhere) {
                if (place == Place::Code) {
                    out.text += QLatin1Char('?');
                    out.params.push_back(hit->BindValue());
                } else {
                    out.text += escapedFor(place, *hit);
                }
                i += length;
                continue;
            }
        }
        out.text += joined[i];
        ++i;
    }
    return out;
}

} // namespace SqlTemplate
