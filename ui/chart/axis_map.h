// The mapping between axis values and device pixels. Every point drawn on
// the chart goes through Snap, so that any two ways of drawing a series agree
// on where each point lies.
#pragma once

#include <cstdint>

struct TAxisMap {
    double min = 0;  // the value range shown
    double max = 0;
    int from = 0;    // the pixel of min and the pixel of max (to < from on a
    int to = 0;      // vertical axis, whose values grow upwards)

    // All values lie on the middle when the range is empty.
    bool Degenerate() const { return !(max > min); }

    // The pixel of value, rounded to the nearest and held within +-1e12 so
    // that far-off points of a zoomed view stay exact integers. Monotonic in
    // value, so sorted values give sorted pixels.
    std::int64_t Snap(double value) const;

    // The value at a (possibly fractional) pixel; min when degenerate.
    double ValueAt(double pixel) const;
};
