/*
 * Gives the shared search window its left-to-right form: English captions and a direction, passed
 * to LinkFindForm, which builds and runs the window.
 */
#include "F_LinkFindR.h"

#include "app/foundation/FormHelpers.h"

namespace {

QPointer<F_LinkFindR> gLoaded_F_LinkFindR;

// The last entry is the strip's tooltip; here it is the same text the panel lights show.
const LinkFindForm::Twin kLeft{LinkFindDirection::LeftToRight,
                               "Sort key:",
                               "Date from:",
                               "Date to:",
                               "Folder:",
                               "Find String:",
                               "Search text in names",
                               "Search text in notes",
                               LinkFindForm::kLightTip};

} // namespace

F_LinkFindR* F_LinkFindR::Load(std::shared_ptr<ILinkFindHost> host) {
    return LoadForm(gLoaded_F_LinkFindR, host);
}

F_LinkFindR::F_LinkFindR(std::shared_ptr<ILinkFindHost> host)
    : LinkFindForm(std::move(host), kLeft) {
    setObjectName(QStringLiteral("F_LinkFindR"));
}
