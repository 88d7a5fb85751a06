#include "DbIds.h"

#include "app/foundation/ValueConversions.h"
#include "platform/core/AppError.h"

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
    const Variant rest(key.mid(1));
    if (!rest.isNumeric())
        return Variant();
    return Variant(RoundedId(rest));
}
