#pragma once

#include <cstdint>

// What a thread hook reports to, around each event the thread delivers.
class IHookSink {
public:
    virtual ~IHookSink() = default;
    virtual void After(intptr_t& lReturn, int32_t nCode, intptr_t wParam, intptr_t lParam) = 0;
    virtual void Before(bool& bHandled, intptr_t& lReturn, int32_t& nCode, intptr_t& wParam,
                        intptr_t& lParam) = 0;
};
