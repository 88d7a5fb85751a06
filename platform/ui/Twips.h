#pragma once

#include <QRect>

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

// A control's place given in twips, in pixels.
inline QRect RectFromTwips(int left, int top, int width, int height) {
    return {PixelsFromTwips(left), PixelsFromTwips(top), PixelsFromTwips(width),
            PixelsFromTwips(height)};
}

} // namespace ui
