/*
 * Keeps one replaceable maker of list sources for the process, through which ComboCtl::LoadList
 * gets its rows without knowing the database layer.
 */
#include "ComboListSource.h"

#include "platform/core/AppError.h"
#include "platform/core/GlobalsReset.h"

#include <utility>

namespace {
// The static is built on first use, so it is ready even for a caller that runs during static
// initialisation.
ComboListSourceFactory& factory() {
    static ComboListSourceFactory current;
    return current;
}
} // namespace

ComboListSourceFactory SetComboListSourceFactory(ComboListSourceFactory f) {
    // The former maker is handed back, so a caller can put it in again later.
    return std::exchange(factory(), std::move(f));
}

void ResetComboListSourceFactory() {
    factory() = nullptr;
}
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetComboListSourceFactory);

std::unique_ptr<ComboListSource> NewComboListSource() {
    if (!factory())
        throw AppError(3706,
                       QStringLiteral("Provider cannot be found. It may not be properly "
                                      "installed."),
                       "ComboCtl.LoadList");
    return factory()();
}
