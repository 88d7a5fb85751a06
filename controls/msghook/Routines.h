#pragma once

#include <QString>

#include <cstdint>

namespace msghook {

// The longest caption or class name a window reports, in characters.
constexpr int kMaxWindowText = 255;

// The window's caption (a widget's window title), cut to its first 255
// characters; empty for a handle that names no window.
QString GetWindowCaptionText(int32_t hWnd);
// The window's class name, cut the same way.
QString GetWindowClassText(int32_t hWnd);

} // namespace msghook
