#include "Field.h"

#include "AdoError.h"
#include "RecordsetData.h"

#include <cmath>
#include <limits>

namespace ado {

QString Field::Name() const {
    return m_data->columns[size_t(m_index)].name;
}
int Field::Type() const {
    return m_data->columns[size_t(m_index)].type;
}
long Field::DefinedSize() const {
    return m_data->columns[size_t(m_index)].definedSize;
}
int Field::Precision() const {
    return m_data->columns[size_t(m_index)].precision;
}
int Field::NumericScale() const {
    return m_data->columns[size_t(m_index)].scale;
}

long Field::Attributes() const {
    const ColumnInfo& c = m_data->columns[size_t(m_index)];
    long a = 0;
    if (!c.baseTable.isEmpty() && m_data->lockType != adLockReadOnly && !c.autoIncrement)
        a |= adFldUpdatable;
    if (c.nullable)
        a |= adFldIsNullable | adFldMayBeNull;
    if (c.type == adLongVarWChar || c.type == adLongVarBinary)
        a |= adFldLong;
    if (c.keyColumn)
        a |= adFldKeyColumn;
    return a;
}

Variant Field::Value() const {
    const RecordsetData& d = *m_data;
    d.requireRow();
    if (d.editMode != adEditNone)
        return d.edit[size_t(m_index)];
    return d.rows[size_t(d.pos)][size_t(m_index)];
}

Variant Field::OriginalValue() const {
    const RecordsetData& d = *m_data;
    d.requireRow();
    if (d.editMode == adEditAdd)
        return Variant::null();
    return d.rows[size_t(d.pos)][size_t(m_index)];
}

long Field::ActualSize() const {
    const Variant v = Value();
    if (v.isEmptyOrNull())
        return 0;
    const ColumnInfo& c = m_data->columns[size_t(m_index)];
    if (c.type == adVarWChar || c.type == adLongVarWChar)
        return long(v.toString().size());
    return c.definedSize;
}

namespace {

[[noreturn]] void doesNotFit() {
    raise(errMultipleStep);
}

int64_t wholeNumber(const Variant& v, int64_t low, int64_t high) {
    if (v.isBoolean())
        return v.toBool() ? -1 : 0;
    if (!v.isNumeric())
        doesNotFit();
    const double d = std::nearbyint(v.toDouble());
    if (d < double(low) || d > double(high))
        doesNotFit();
    return int64_t(d);
}

// The value as the column holds it; a value that does not fit fails as the
// program's recordsets fail (multiple-step error).
Variant coerce(const ColumnInfo& c, const Variant& v) {
    if (v.isEmptyOrNull())
        return Variant::null();
    switch (c.type) {
    case adVarWChar:
    case adWChar:
    case adVarChar:
    case adChar: {
        const QString s = v.toString();
        // Said in words: the user can shorten what is too long.
        if (c.definedSize > 0 && s.size() > c.definedSize)
            raise(errMultipleStep,
                  QStringLiteral("The value for %1 is %2 characters long; %1 holds at most %3.")
                      .arg(c.name)
                      .arg(s.size())
                      .arg(c.definedSize));
        return Variant(s);
    }
    case adLongVarWChar:
    case adLongVarChar:
        return Variant(v.toString());
    case adBoolean:
        if (v.isString() && !v.isNumeric()) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return Variant(true);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return Variant(false);
            doesNotFit();
        }
        return Variant(v.toDouble() != 0.0);
    case adUnsignedTinyInt:
        return Variant(int16_t(wholeNumber(v, 0, 255)));
    case adSmallInt:
        return Variant(int16_t(wholeNumber(v, -32768, 32767)));
    case adInteger:
        return Variant(int32_t(wholeNumber(v, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max())));
    case adBigInt:
        return Variant(int64_t(wholeNumber(v, std::numeric_limits<int64_t>::min(),
                                           std::numeric_limits<int64_t>::max())));
    case adSingle:
    case adDouble:
    case adNumeric:
    case adDecimal:
    case adCurrency:
        if (v.isBoolean())
            return Variant(v.toBool() ? -1.0 : 0.0);
        if (!v.isNumeric())
            doesNotFit();
        return Variant(v.toDouble());
    case adDate:
        if (!v.isDate())
            doesNotFit();
        return Variant(v.toDateTime());
    default:
        return v;
    }
}

} // namespace

void Field::setValue(const Variant& value) {
    RecordsetData& d = *m_data;
    d.requireOpen();
    if (d.lockType == adLockReadOnly || d.lockType == adLockUnspecified)
        raise(errFeatureNotAvailable);
    const ColumnInfo& c = d.columns[size_t(m_index)];
    if (c.baseTable.isEmpty())
        doesNotFit(); // an expression has nowhere to go
    d.materialize();
    if (d.editMode == adEditNone) {
        if (!d.atRow())
            raise(errNoCurrentRecord);
        d.editMode = adEditInProgress;
        d.edit = d.rows[size_t(d.pos)];
        d.changed.assign(d.columns.size(), false);
    }
    d.edit[size_t(m_index)] = coerce(c, value);
    d.changed[size_t(m_index)] = true;
}

} // namespace ado
