/*
 * Keeps running totals of a result's rows and bytes and raises an error once either passes its
 * bound.
 */
#include "TypedResultBound.h"

#include "AdoError.h"
#include "Engine.h"

#include <QLocale>

namespace ado {

void TypedResultBound::count(int values, qint64 textBytes) {
    ++m_rows;
    // Three values with 20 bytes of text add three times kTypedValueRoom plus 20.
    m_bytes += qint64(values) * kTypedValueRoom + textBytes;
    // A total that just equals its bound still passes, here and for the bytes below.
    if (m_rows > kTypedResultRows)
        raise(errMultipleStep,
              QStringLiteral("The statement gives more than %1 rows, the most %2 may give.")
                  .arg(QLocale(QLocale::English).toString(kTypedResultRows),
                       QLatin1String(kTypedLimitWords)));
    if (m_bytes > kTypedResultBytes)
        raise(errMultipleStep,
              QStringLiteral("The statement gives more than %1 MB of values, the most %2 may give.")
                  .arg(kTypedResultBytes / (1024 * 1024))
                  .arg(QLatin1String(kTypedLimitWords)));
}

void TypedResultBound::reset() noexcept {
    m_rows = 0;
    m_bytes = 0;
}

} // namespace ado
