#pragma once

#include <cstdint>

// What a subclassing entry reports to: Before ahead of the handling beneath
// (it may change the message or swallow it with a result), After behind it
// (it may change the result).
class ISubclassSink {
public:
    virtual ~ISubclassSink() = default;
    virtual void After(intptr_t& lReturn, int32_t hWnd, uint32_t uMsg, intptr_t wParam,
                       intptr_t lParam) = 0;
    virtual void Before(bool& bHandled, intptr_t& lReturn, int32_t& hWnd, uint32_t& uMsg,
                        intptr_t& wParam, intptr_t& lParam) = 0;
};
