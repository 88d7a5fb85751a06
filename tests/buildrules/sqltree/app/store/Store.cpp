/*
 * Holds a local transaction on CNJET while returning an empty string.
 */
#include "Store.h"
#include <QStringList>
QString Store::rows() {
    ado::Transaction t(CNJET);
    return {};
}
