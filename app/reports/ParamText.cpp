/*
 * Matches typed parameter text against fixed shapes, from end to end, and refuses whatever does
 * not fit. Both readers trim the text first and return false on refusal, leaving the caller's
 * result untouched. With a null result pointer they only check the text.
 */
#include "ParamText.h"

#include <QLocale>
#include <QRegularExpression>

namespace ParamText {

bool readNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    const QChar dec = QLocale().decimalPoint().at(0);
    qsizetype i = 0;
    QString normal;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        normal += t[i++];
    qsizetype digits = 0;
    while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
        normal += t[i++];
        ++digits;
    }
    // The separator is rewritten as a point because the C locale parses the result. Where the
    // locale uses a comma, "1,5" becomes "1.5"; where it uses a point, the comma stops the scan
    // and the text is refused below.
    if (i < t.size() && (t[i] == dec || t[i] == QLatin1Char('.'))) {
        normal += QLatin1Char('.');
        ++i;
        while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            normal += t[i++];
            ++digits;
        }
    }
    // One digit on either side is enough: ".5" passes, "-" and "." do not.
    if (digits == 0 || i != t.size())
        return false;
    bool ok = false;
    const double d = QLocale::c().toDouble(normal, &ok);
    if (ok && out)
        *out = d;
    return ok;
}

namespace {

// The locale's short date as a pattern of single-letter fields, so that
// "1/3/2008" and "01/03/2008" both read.
QString looseShortDate() {
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    static const QRegularExpression day(QStringLiteral("d+"));
    static const QRegularExpression month(QStringLiteral("M+"));
    static const QRegularExpression year(QStringLiteral("y+"));
    // "dd/MM/yyyy" becomes "d/M/yyyy"; a single-letter field takes one digit or two.
    f.replace(day, QStringLiteral("d")).replace(month, QStringLiteral("M"));
    f.replace(year, QStringLiteral("yyyy"));
    return f;
}

bool tryFormats(const QString& t, const QStringList& formats, QDateTime* out) {
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) {
            if (out)
                *out = dt;
            return true;
        }
    }
    return false;
}

} // namespace

bool readDate(const QString& text, QDateTime* out) {
    const QString t = text.trimmed().simplified();
    if (t.isEmpty())
        return false;
    const QString local = looseShortDate();
    // A format must match the whole text, so a date with a time needs an entry of its own.
    const QStringList formats{local,
                              local + QStringLiteral(" H:mm"),
                              QStringLiteral("yyyy-MM-dd"),
                              QStringLiteral("yyyy-MM-dd H:mm"),
                              QStringLiteral("yyyy-MM-dd H:mm:ss"),
                              QStringLiteral("yyyy-MM-ddTH:mm:ss")};
    return tryFormats(t, formats, out);
}

} // namespace ParamText
