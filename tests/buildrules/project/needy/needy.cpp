/*
 * Includes QString first, since Needy.h uses it without including it.
 */
#include <QString>

#include "Needy.h"

QString used() {
    return needy();
}
