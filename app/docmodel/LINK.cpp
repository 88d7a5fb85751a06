/*
 * Resets a link record through one list of its Variant members, so a member added to the class
 * must join that list too.
 */
#include "LINK.h"

void LINK::Clear() {
    IS_NEW = 0;
    R_ONLY = 0;
    WasOwerwrite = 0;
    Call_FORM = nullptr;
    for (Variant* v : {&ItmIndx, &LINK_ID, &FOLDER_ID, &HeadPage, &No, &Name, &path, &DATE_OPEN,
                       &NOTE, &User, &MACHINE, &SCOPE, &IsShared})
        *v = Variant::null();
}
