#pragma once

#include <QColor>

#include <cstdint>

namespace ui {

// A colour as forms store it: 0x00BBGGRR, or 0x800000nn for system colour nn.
using OleColor = uint32_t;

// System colours the forms name.
constexpr OleColor kSysInactiveBorder = 0x8000000B;
constexpr OleColor kSysButtonFace = 0x8000000F;
constexpr OleColor kSysButtonShadow = 0x80000010;
constexpr OleColor kSysWindowText = 0x80000008;
constexpr OleColor kSysButtonText = 0x80000012;

// The screen colour of a stored colour; system colours come from the
// application palette. An unknown system colour gives black.
QColor TranslateColor(OleColor color);
// False for a system colour number the palette has no role for.
bool IsKnownColor(OleColor color);

// The stored form of a plain screen colour.
OleColor OleColorFromQColor(const QColor& color);

} // namespace ui
