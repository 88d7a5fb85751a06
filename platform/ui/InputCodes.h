#pragma once

#include <Qt>

// Mouse buttons and shift keys as control events report them to their host:
// buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
namespace ui {

enum MouseButtonCode : int { kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4 };
enum ShiftCode : int { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };

inline int MouseButtonsCode(Qt::MouseButtons buttons) {
    int code = 0;
    if (buttons & Qt::LeftButton)
        code |= kButtonLeft;
    if (buttons & Qt::RightButton)
        code |= kButtonRight;
    if (buttons & Qt::MiddleButton)
        code |= kButtonMiddle;
    return code;
}

inline int ShiftStateCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= kShiftMask;
    if (modifiers & Qt::ControlModifier)
        code |= kCtrlMask;
    if (modifiers & Qt::AltModifier)
        code |= kAltMask;
    return code;
}

} // namespace ui
