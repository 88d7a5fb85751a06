#include "DbIds.h"

#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"

#include <algorithm>
#include <cmath>
#include <limits>

Variant IdParam(const Variant& id) {
    if (id.isString() && id.isNumeric())
        return Variant(id.toDouble());
    return id;
}

int32_t RoundedId(const Variant& value) {
    const double d = std::nearbyint(NzDouble(value));
    if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()))
        throw AppError(6, QStringLiteral("Overflow"));
    return static_cast<int32_t>(d);
}

Variant NodeKeyNumber(const QString& key) {
    if (key.isEmpty())
        return Variant();
    // The keys the program makes are a letter and the id's digits: read
    // without the locales, as a tree of many folders asks for every node.
    const QStringView digits = QStringView(key).mid(1);
    if (!digits.isEmpty() && digits.size() <= 9 &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return Variant(int32_t(digits.toInt()));
    const Variant rest(key.mid(1));
    if (!rest.isNumeric())
        return Variant();
    return Variant(RoundedId(rest));
}
