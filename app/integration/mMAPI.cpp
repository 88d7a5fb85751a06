/*
 * Answers every recipient choice as cancelled and leaves its arguments untouched.
 */
#include "mMAPI.h"

long MapiChooseRecipients(int32_t, int32_t, const QString&, int32_t, const QString&, int32_t&,
                          std::vector<MapiRecip>&, int32_t, int32_t) {
    return kMapiUserAbort;
}
