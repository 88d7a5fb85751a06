/*
 * Holds one program-wide factory for combo list sources; NewComboListSource runs it for each new
 * source and raises error 3706 while none is set.
 */
#include "ComboListSource.h"

#include "platform/core/AppError.h"

#include <utility>

namespace {
ComboListSourceFactory& factory() {
    static ComboListSourceFactory current;
    return current;
}
} // namespace

ComboListSourceFactory SetComboListSourceFactory(ComboListSourceFactory f) {
    // The previous factory goes back to the caller, who can reinstall it later.
    return std::exchange(factory(), std::move(f));
}

void ResetComboListSourceFactory() {
    factory() = nullptr;
}

std::unique_ptr<ComboListSource> NewComboListSource() {
    if (!factory())
        throw AppError(3706,
                       QStringLiteral("Provider cannot be found. It may not be properly "
                                      "installed."),
                       "ComboCtl.LoadList");
    return factory()();
}
