/*
 * Calls Store::rows() and discards the string that it returns.
 */
#include "Panel.h"
#include "app/store/Store.h"
void show() {
    Store::rows();
}
