// Stand-in for the apply sequence until it lands: it saves nothing.
#include "F_Options.h"

bool F_Options::ApplyOptions() {
    return true;
}
