/*
 * Holds the host behind one accessor and registers a card maker for both text directions; the
 * globals reset set up here drops only the host.
 */
#include "LinkCardHost.h"

#include "F_LinkCard.h"

#include "app/docmodel/DocCardForms.h"
#include "platform/core/GlobalsReset.h"

namespace {

std::shared_ptr<ILinkCardHost>& host() {
    static std::shared_ptr<ILinkCardHost> instance;
    return instance;
}

void ResetLinkCardHost() {
    host().reset();
}

} // namespace
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetLinkCardHost);

void RegisterLinkCardForms(std::shared_ptr<ILinkCardHost> cardHost) {
    host() = std::move(cardHost);
    // Stays empty for a null host; registering an empty factory is what withdraws the cards.
    DocCardFactory factory;
    if (host())
        factory = [](Qt::LayoutDirection direction) -> std::unique_ptr<QWidget> {
            return std::make_unique<F_LinkCard>(direction);
        };
    RegisterDocCardForm(Qt::LeftToRight, factory);
    RegisterDocCardForm(Qt::RightToLeft, factory);
}

ILinkCardHost* LinkCardHost() {
    return host().get();
}
