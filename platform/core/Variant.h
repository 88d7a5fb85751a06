#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <variant>

class QObject;

// The program's variant value: empty (never assigned), null, 16-, 32- and
// 64-bit integers, double, truth value (-1/0), text, date, or an object
// reference. Dates are wall-clock values without a time zone.
class Variant {
public:
    // Kind numbers are the variant-kind codes the program compares with.
    enum Kind : int {
        Empty = 0,
        Null = 1,
        Integer = 2,
        Long = 3,
        Double = 5,
        Date = 7,
        String = 8,
        Object = 9,
        Boolean = 11,
        LongLong = 20,
    };

    Variant() = default;
    Variant(int16_t v) : m_value(v) {}
    Variant(int32_t v) : m_value(v) {}
    Variant(int64_t v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(bool v) : m_value(BoolValue{v}) {}
    Variant(const QString& v) : m_value(v) {}
    Variant(const char* v) : m_value(QString::fromUtf8(v)) {}
    Variant(const QDateTime& v);
    Variant(const QDate& v);
    Variant(QObject* obj) : m_value(QPointer<QObject>(obj)) {}

    static Variant null() {
        Variant v;
        v.m_value = NullValue{};
        return v;
    }
    // A date made of a wall-clock date and time.
    static Variant date(const QDate& d, const QTime& t = QTime(0, 0));
    // The current local date and time (seconds kept, milliseconds dropped).
    static Variant now();

    Kind kind() const;
    int varType() const { return kind(); }

    bool isEmpty() const { return kind() == Empty; }
    bool isNull() const { return kind() == Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isString() const { return kind() == String; }
    bool isBoolean() const { return kind() == Boolean; }
    bool isDateValue() const { return kind() == Date; }
    bool isObject() const { return kind() == Object; }
    // A number or a truth value (not a text).
    bool isNumber() const;

    // Reads as a number: a number, a truth value or a numeric text.
    bool isNumeric() const;
    // Reads as a date: a date or a text that reads as a date.
    bool isDate() const;

    // The value's text form: numbers in the C locale, truth values as
    // "True"/"False", dates as "DD-MM-YYYY" (with " HH:NN:SS" when the time
    // is not midnight), empty and null as the empty text.
    QString toString() const;
    // The number the value reads as; 0 when it does not read as one.
    double toDouble() const;
    // The number rounded half to even, as an integer conversion rounds.
    int64_t toLongLong() const;
    // The same rounding, within the 32-bit range; outside it an overflow.
    int32_t toInt() const;
    // Non-zero numbers and truth values are true; texts as ToBoolean reads them.
    bool toBool() const;
    // The date the value reads as; invalid when it does not read as one.
    QDateTime toDateTime() const;
    QObject* toObject() const;

    // Exact comparison of kind and value (integers of different widths and
    // doubles compare by number).
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // Text parsing helpers shared by the conversions.
    static bool parseNumber(const QString& text, double* out);
    static bool parseDate(const QString& text, QDateTime* out);

private:
    struct NullValue {
        bool operator==(const NullValue&) const = default;
    };
    struct BoolValue {
        bool value;
        bool operator==(const BoolValue&) const = default;
    };
    struct DateValue {
        QDateTime value;
    };
    std::variant<std::monostate, NullValue, int16_t, int32_t, int64_t, double, BoolValue, QString,
                 DateValue, QPointer<QObject>>
        m_value;
};

// Convenience for truth values as the program stores them.
constexpr int16_t vbTrue = -1;
constexpr int16_t vbFalse = 0;
