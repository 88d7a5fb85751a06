/*
 * Works out ranges, steps and scales for the two scroll bars of a page preview from how far the
 * picture, converted to twips, exceeds its frame. Both axes go through the same rule, and steps
 * that cannot be set keep their previous values.
 */
#include "PreviewScrollBars.h"

#include <cmath>
#include <iterator>

namespace {

constexpr double kHimetricPerTwip = 1.757;
constexpr double kBarLimit = 32767;
constexpr double kSmallestRange = 50;

struct Axis {
    double scale;
    int range;
};

Axis axisFor(double overflow) {
    if (overflow < kSmallestRange)
        return {1, int(kSmallestRange)};
    if (overflow < kBarLimit)
        return {1, int(std::nearbyint(overflow))};
    // The scale stretches a full bar over the whole overflow: 65534 twips give range 32767 and
    // scale 2.
    return {overflow / kBarLimit, int(kBarLimit)};
}

// Ties go to the even number.
int evenRound(double value) {
    return int(std::nearbyint(value));
}

} // namespace

double HimetricFromPixels(int pixels) {
    return pixels * 2540.0 / 96.0;
}

PreviewScroll PlanPreviewScrollBars(double pictureHeightHimetric, double pictureWidthHimetric,
                                    double frameHeightTwips, double frameWidthTwips,
                                    const PreviewScroll& previous) {
    const Axis v = axisFor(pictureHeightHimetric / kHimetricPerTwip - frameHeightTwips);
    const Axis h = axisFor(pictureWidthHimetric / kHimetricPerTwip - frameWidthTwips);
    PreviewScroll plan = previous;
    plan.verticalScale = v.scale;
    plan.horizontalScale = h.scale;
    plan.vertical.maximum = v.range;
    plan.horizontal.maximum = h.range;
    // The steps in the order they are set; the first refused one stops.
    int* const steps[] = {&plan.vertical.largeStep, &plan.vertical.smallStep,
                          &plan.horizontal.largeStep, &plan.horizontal.smallStep};
    const int values[] = {evenRound(v.range / 10.0), evenRound(v.range / 150.0),
                          evenRound(h.range / 10.0), evenRound(h.range / 150.0)};
    // A page that fits in height has range 50: large step 5 is stored, small step 50 / 150 rounds
    // to 0 and ends the loop, so both horizontal steps stay as they were.
    for (size_t i = 0; i < std::size(values); ++i) {
        if (values[i] < 1)
            break;
        *steps[i] = values[i];
    }
    return plan;
}
