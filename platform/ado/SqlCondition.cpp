/*
 * Appends a condition's text and its values in step, so markers and values keep the same order.
 */
#include "SqlCondition.h"

namespace ado {

void SqlCondition::add(const QString& part, const Params& values, const QString& joiner) {
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += joiner;
    text += part;
    params.insert(params.end(), values.begin(), values.end());
}

void SqlCondition::add(const SqlCondition& other, const QString& joiner) {
    if (other.empty())
        return;
    // Without the parentheses, an OR inside other would regroup around an AND joiner.
    add(QLatin1Char('(') + other.text + QLatin1Char(')'), other.params, joiner);
}

} // namespace ado
