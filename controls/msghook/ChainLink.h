#pragma once

#include "WindowProcedure.h"

#include <cstdint>

namespace msghook {

// One handler's place in a window's chain, as every handler that chains
// itself onto a window keeps it: installed on top, keeping the procedure it
// replaced; removed while on top, it puts that one back; removed while
// another handler lies above, it changes nothing (no handler is cut out),
// stays in the chain inactive and passes every message on; installed again
// while still in the chain, it only becomes active. Never twice in a chain.
class ChainLink {
public:
    explicit ChainLink(WindowProcedure* procedure) : m_procedure(procedure) {}

    // Puts the procedure on top of the window's chain, or makes it active
    // again while it is still there; false when hWnd is no window.
    bool Install(int32_t hWnd);
    void Remove(int32_t hWnd);

    bool InChain() const { return m_saved != nullptr; }
    bool Active() const { return m_saved != nullptr && m_active; }
    int32_t Window() const { return m_hWnd; }

    // Hands the message to the procedure this one replaced and gives its
    // result; the window's WM_DESTROY takes the link out of the chain.
    intptr_t PassOn(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam);

private:
    WindowProcedure* m_procedure;
    int32_t m_hWnd = 0;
    // The procedure replaced at installation; null while not in the chain.
    WindowProcedure* m_saved = nullptr;
    bool m_active = false;
};

} // namespace msghook
