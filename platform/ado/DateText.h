#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

namespace ado {

// The one form dates are stored in ("YYYY-MM-DD HH:MM:SS"), and the forms
// they arrive in.
namespace DateText {

QString canonical(const QDate& date, const QTime& time);
// Year-first forms: "YYYY-MM-DD", "YYYY/MM/DD", either with " HH:MM[:SS]"
// or "THH:MM:SS".
bool parseStored(QStringView text, QDate* date, QTime* time);
// What stands between '#' signs: the year-first forms and the month-first
// ones ("MM-DD-YYYY", "MM/DD/YY", with an optional time).
bool parseLiteral(QStringView text, QDate* date, QTime* time);
// True for text already in the canonical form.
bool isCanonical(QStringView text);
bool isCanonical(QByteArrayView bytes);
// Reads bytes in the canonical form, as parseStored would; false for any
// other bytes, which parseStored may still read.
bool readCanonical(QByteArrayView text, QDate* date, QTime* time);

} // namespace DateText

} // namespace ado
