#pragma once

#include <cstdint>

namespace msghook {

// One procedure of a window's chain: it handles a message and gives its
// result. A handler replaces the window's current procedure with its own and
// passes what it does not consume to the one it replaced.
class WindowProcedure {
public:
    virtual ~WindowProcedure() = default;
    virtual intptr_t operator()(int32_t hWnd, uint32_t uMsg, intptr_t wParam, intptr_t lParam) = 0;
};

} // namespace msghook
