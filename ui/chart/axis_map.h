// The mapping between axis values and device pixels. Every point drawn on
// the chart goes through Snap, so that any two ways of drawing a series agree
// on where each point lies.
#pragma once

#include <cmath>
#include <cstdint>

struct TAxisMap {
    TAxisMap() = default;
    TAxisMap(double min, double max, int from, int to)
        : min(min), max(max), from(from), to(to), scale_(max > min ? (to - from) / Half(min, max) : 0) {}

    double min = 0;  // the value range shown
    double max = 0;
    int from = 0;    // the pixel of min and the pixel of max (to < from on a
    int to = 0;      // vertical axis, whose values grow upwards)

    // All values lie on the middle when the range is empty.
    bool Degenerate() const { return !(max > min); }

    // The pixel of value, rounded to the nearest and held within +-1e12 so
    // that far-off points of a zoomed view stay exact integers. Monotonic in
    // value, so sorted values give sorted pixels.
    std::int64_t Snap(double value) const {
        if (Degenerate()) return (static_cast<std::int64_t>(from) + to) / 2;
        double pixel = std::floor(from + (value * 0.5 - min * 0.5) * scale_ + 0.5);
        if (!(pixel >= -kFarthest)) pixel = -kFarthest;  // also NaN
        if (pixel > kFarthest) pixel = kFarthest;
        return static_cast<std::int64_t>(pixel);
    }

    // The value at a (possibly fractional) pixel; min when degenerate.
    double ValueAt(double pixel) const;

private:
    static constexpr double kFarthest = 1e12;
    // Half the distance from a to b: finite for any finite a and b, where
    // the distance itself may overflow.
    static double Half(double a, double b) { return b * 0.5 - a * 0.5; }
    double scale_ = 0;
};
