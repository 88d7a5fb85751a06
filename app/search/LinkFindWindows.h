#pragma once

#include <cstdint>
#include <memory>

class ILinkFindHost;
class LinkFindForm;

// The main window hands the search windows their host once; null withdraws it.
void RegisterLinkFindHost(std::shared_ptr<ILinkFindHost> host);
// Shows the search window of a text direction (2 left-to-right, 1
// right-to-left), loading it when it is not loaded, and brings it to the
// front; null for another direction or before a host is registered.
LinkFindForm* ShowLinkFindWindow(uint8_t direction);
