#pragma once

#include <cmath>

// Forms and controls measure in twips (1/1440 inch). The screen is taken at
// 96 dots per inch, 15 twips to a pixel, as the layouts were drawn.
namespace ui {

constexpr int kTwipsPerPixel = 15;

// Twips to whole pixels, rounded to the nearest pixel.
inline int PixelsFromTwips(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

inline double TwipsFromPixels(double pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace ui
