#pragma once

// The scroll bars of a preview that shows a page at full size inside a
// smaller frame. Sizes in twips; a bar holds at most 32767, so a longer
// overflow is scrolled in steps of `scale` twips.
struct ScrollBarSetting {
    int maximum = 0;
    int largeStep = 1;
    int smallStep = 1;
};

struct PreviewScroll {
    double verticalScale = 1;
    double horizontalScale = 1;
    ScrollBarSetting vertical;
    ScrollBarSetting horizontal;
};

// HIMETRIC units (0.01 mm) of a picture of that many pixels at 96 dpi.
double HimetricFromPixels(int pixels);

// The bars for a picture (HIMETRIC) in a frame (twips). A bar refuses a
// step below 1, and the first refusal ends the settings there, so a range
// of 75 or less keeps the steps that come after it from `previous`.
PreviewScroll PlanPreviewScrollBars(double pictureHeightHimetric, double pictureWidthHimetric,
                                    double frameHeightTwips, double frameWidthTwips,
                                    const PreviewScroll& previous);
