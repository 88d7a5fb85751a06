/*
 * Gives each thread its own mdGlobals, built on first use.
 */
#include "mdGlobals.h"

#include "cHookThunk.h"
#include "ctlMenuSkin.h"

namespace menuskin {

mdGlobals& Globals() {
    thread_local mdGlobals globals;
    return globals;
}

} // namespace menuskin
