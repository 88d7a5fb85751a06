#pragma once

#include "SubsystemPorts.h"

class F_MAIN;

// The search windows: the main window registers itself as their host when
// it is made (RegisterMainLinkFindHost); Show opens the twin of a direction.
class SearchWindowPort : public IF_LinkFind {
public:
    void Show(uint8_t direction) override;
};

void RegisterMainLinkFindHost(F_MAIN* window);
