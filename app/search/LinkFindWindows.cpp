/*
 * Keeps the one shared host of the search windows and hands it to whichever form the text
 * direction selects, so a host must be registered before a window can open.
 */
#include "LinkFindWindows.h"

#include "F_LinkFindH.h"
#include "F_LinkFindR.h"
#include "ILinkFindHost.h"

#include "platform/core/GlobalsReset.h"

namespace {

// Built on the first call, so static initialisation order does not matter.
std::shared_ptr<ILinkFindHost>& host() {
    static std::shared_ptr<ILinkFindHost> instance;
    return instance;
}

void ResetLinkFindHost() {
    host().reset();
}

} // namespace
TALLYBOOK_REGISTER_GLOBALS_RESET(ResetLinkFindHost);

void RegisterLinkFindHost(std::shared_ptr<ILinkFindHost> linkFindHost) {
    host() = std::move(linkFindHost);
}

LinkFindForm* ShowLinkFindWindow(uint8_t direction) {
    if (!host())
        return nullptr;
    LinkFindForm* form = nullptr;
    if (direction == 2)
        form = F_LinkFindR::Load(host());
    else if (direction == 1)
        form = F_LinkFindH::Load(host());
    if (!form)
        return nullptr;
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
