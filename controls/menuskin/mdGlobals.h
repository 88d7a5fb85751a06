#pragma once

#include <QPointer>

#include <memory>

class cHookThunk;
class ctlMenuSkin;

namespace menuskin {

// What the skins of one thread share: the skin that converted a menu last
// (watched, never owned) and the place of the hook that catches pop-up menu
// windows.
struct mdGlobals {
    QPointer<ctlMenuSkin> currentControl;
    std::unique_ptr<cHookThunk> popupHook;
};

// The current thread's set.
mdGlobals& Globals();

} // namespace menuskin
