#pragma once

#include "IHookSink.h"

// The thread hook that catches pop-up menu windows: every QMenu (exactly
// that class) polished or shown while the current skin's menu loop runs is
// handed to that skin. The first skin of a thread installs it, and it stays.
class cMenuHook : public IHookSink {
public:
    // Installs the hook of the current thread once.
    static void Install();
    // After the first catch no menu of the process gets a drop shadow.
    static bool ShadowsRemoved();
    static void RemoveShadows();
    // Takes the drop shadow off one menu window.
    static void DropShadow(class QWidget* window);

    void Before(bool& bHandled, intptr_t& lReturn, int32_t& nCode, intptr_t& wParam,
                intptr_t& lParam) override;
    void After(intptr_t& lReturn, int32_t nCode, intptr_t wParam, intptr_t lParam) override;
};
