/*
 * Translates a field's numeric type code to its SQL type name and back through one shared table,
 * and puts list roles into words.
 */
#include "clsFieldDesign.h"

namespace {
// A code is the position plus one, so 1 is nvarchar and 6 is tinyint; reordering would change what
// stored codes mean.
const char* const kTypeNames[] = {"nvarchar", "int", "datetime", "bit", "decimal", "tinyint"};
}

QString clsFieldDesign::fieldTypeName() const {
    if (FieldType >= 1 && FieldType <= 6)
        return QString::fromLatin1(kTypeNames[FieldType - 1]);
    return QString();
}

void clsFieldDesign::setFieldTypeName(const QString& name) {
    for (int i = 0; i < 6; ++i)
        if (name.compare(QLatin1String(kTypeNames[i]), Qt::CaseInsensitive) == 0) {
            FieldType = i + 1;
            return;
        }
}

QString clsFieldDesign::ListRoleName() const {
    return ListRoleNameOf(ListRole);
}

QString ListRoleNameOf(int32_t role) {
    switch (role) {
    case 0:
        return QStringLiteral("no role");
    case 1:
        return QStringLiteral("key field");
    case 2:
        return QStringLiteral("name field");
    default:
        return QString();
    }
}
