/*
 * Creates a local recordset that is dropped again without being opened.
 */
#include "Panel.h"
void load() {
    ado::Recordset rs;
}
