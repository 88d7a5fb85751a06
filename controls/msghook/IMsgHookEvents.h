#pragma once

#include <cstdint>

class MsgHook;

// What an owner of a hook hears about each message, instead of the hook's
// signals. The base does nothing; an owner overrides what it needs.
class IMsgHookEvents {
public:
    virtual ~IMsgHookEvents() = default;
    virtual void BeforeMessage(MsgHook* obj, uint32_t& uMsg, intptr_t& wParam, intptr_t& lParam,
                               intptr_t& ReturnValue, bool& Cancel) {}
    virtual void AfterMessage(MsgHook* obj, uint32_t uMsg, intptr_t wParam, intptr_t lParam,
                              intptr_t& ReturnValue) {}
};
