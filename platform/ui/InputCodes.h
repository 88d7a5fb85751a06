#pragma once

#include <QString>
#include <Qt>

#include <cstdint>
#include <utility>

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

// Key codes the program's key handlers compare with, by Qt key.
inline int16_t KeyCodeOf(int key) {
    static constexpr std::pair<int, int16_t> kKeyCodes[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},      {Qt::Key_Backtab, 9},
        {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},   {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},     {Qt::Key_Pause, 19},
        {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},   {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},     {Qt::Key_Up, 38},      {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
        {Qt::Key_Plus, 107},    {Qt::Key_Minus, 109},  {Qt::Key_Asterisk, 106},
        {Qt::Key_Slash, 111},   {Qt::Key_Period, 190}, {Qt::Key_Comma, 188},
    };
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<int16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return static_cast<int16_t>(112 + (key - Qt::Key_F1));
    for (const auto& [qtKey, code] : kKeyCodes)
        if (qtKey == key)
            return code;
    return 0;
}

// The character a key press reports: control letters as 1 to 26, else the
// first character typed; 0 for a key that types nothing.
inline int16_t KeyAsciiOf(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<int16_t>(key - Qt::Key_A + 1);
    return text.isEmpty() ? int16_t(0) : static_cast<int16_t>(text.at(0).unicode());
}

} // namespace ui
