#pragma once

#include "SubsystemPorts.h"

// The web browser button's receiver on the main window: what it takes in
// goes to the intake of the window it was hooked on.
class IeButtonPort : public IIeButtonReceiver {
public:
    void HookIeButtonMessages(int32_t hWnd) override;
    void UnhookIeButtonMessages(int32_t hWnd) override;
};
