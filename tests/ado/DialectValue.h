#pragma once

#include "platform/core/Variant.h"

#include <QDateTime>
#include <QString>

#include <vector>

// A value of the program's SQL as its rules, written out here on their own,
// say it is: what a list or report shows for an expression is compared with
// what these rules give. `apart` marks a value whose rules the engines are
// known not to share (README's "still apart"): it is left uncompared.
struct DialectValue {
    enum class Kind { Null, Number, Text, Date };
    Kind kind = Kind::Null;
    double number = 0;
    bool whole = false;    // a whole number, which both engines keep whole
    QString text;          // a Text
    QDateTime date;        // a Date (UTC, whole seconds)
    bool column = false;   // read straight from a column
    bool written = false;  // a text written out in the statement
    bool madeDate = false; // a date an expression made as a text
    // A choice among values of two kinds: a server gives texts, which show
    // alike but are texts where they are used further.
    bool mixedChoice = false;
    bool apart = false;

    static DialectValue null() { return {}; }
    static DialectValue wholeNumber(qint64 n);
    static DialectValue fraction(double d);
    // A text; one in the stored form of a date is that date.
    static DialectValue ofText(const QString& s);
    static DialectValue ofDate(const QDateTime& d);

    bool isNull() const { return kind == Kind::Null; }
    // What a list shows: Null, or the cell's text.
    Variant shown() const;
};

// Three-valued truth: -1 unknown (Null), 0 false, 1 true.
using Truth = int;

namespace DialectRules {

// A value where a number is needed: a number; a date's day number (days
// since 1899-12-30, the time as a fraction); a text that is a number
// (blanks around it allowed); Null for any other text.
DialectValue number(const DialectValue& v);
// A value where a text is needed: a number written as shortly as it reads
// back, a date in its stored form.
DialectValue text(const DialectValue& v);
// A value where a date is needed: a text read year first or month first.
DialectValue date(const DialectValue& v);

DialectValue binary(const QString& op, const DialectValue& a, const DialectValue& b);
DialectValue negate(const DialectValue& a);
Truth compare(const QString& op, const DialectValue& a, const DialectValue& b, bool* apart);
Truth like(const DialectValue& a, const QString& pattern);
// A listed function by its name in upper case.
DialectValue call(const QString& upperName, const std::vector<DialectValue>& args);
Truth truthOf(const DialectValue& v);
DialectValue ofTruth(Truth t);
// Sum, Avg, Min, Max, Count over a column of values.
DialectValue aggregate(const QString& upperName, const std::vector<DialectValue>& values);

} // namespace DialectRules
