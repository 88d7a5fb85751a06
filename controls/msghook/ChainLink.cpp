#include "ChainLink.h"

#include "WindowMessage.h"
#include "Windows.h"

namespace msghook {

bool ChainLink::Install(int32_t hWnd) {
    if (m_saved) {
        m_active = true;
        return true;
    }
    if (!IsWindow(hWnd))
        return false;
    m_saved = SetWindowProc(hWnd, m_procedure);
    m_hWnd = hWnd;
    m_active = true;
    return true;
}

void ChainLink::Remove(int32_t hWnd) {
    if (!m_saved || hWnd != m_hWnd)
        return;
    if (GetWindowProc(hWnd) == m_procedure) {
        SetWindowProc(hWnd, m_saved);
        m_saved = nullptr;
        m_hWnd = 0;
        m_active = false;
        return;
    }
    // Cutting this one out would cut the handler above loose from its
    // saved procedure.
    m_active = false;
}

intptr_t ChainLink::PassOn(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) {
    WindowProcedure* saved = m_saved;
    if (uMsg == WM_DESTROY && hWnd == m_hWnd) {
        // The chain goes with the window.
        m_saved = nullptr;
        m_active = false;
        m_hWnd = 0;
    }
    return CallWindowProc(saved, hWnd, uMsg, wParam, lParam);
}

} // namespace msghook
