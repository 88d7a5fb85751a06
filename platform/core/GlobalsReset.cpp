#include "GlobalsReset.h"

#include <algorithm>
#include <vector>

namespace globals {

namespace {

// Made on first use: registrations run while statics are being initialised.
std::vector<ResetFunction>& registry() {
    static std::vector<ResetFunction> resets;
    return resets;
}

} // namespace

bool registerReset(ResetFunction reset) {
    auto& resets = registry();
    if (reset && std::find(resets.begin(), resets.end(), reset) == resets.end())
        resets.push_back(reset);
    return true;
}

void resetAll() {
    // A copy: a reset may touch code whose registration is still to come.
    const std::vector<ResetFunction> resets = registry();
    for (ResetFunction reset : resets)
        reset();
}

} // namespace globals
