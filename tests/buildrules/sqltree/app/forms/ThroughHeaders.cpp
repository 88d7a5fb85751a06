/*
 * Deletes all rows of T through the caller's connection, without a condition.
 */
#include "app/forms/PanelUser.h"
void save(ado::Connection& cn) {
    cn.Execute("DELETE FROM T");
}
