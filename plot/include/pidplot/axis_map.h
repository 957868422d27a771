// The mapping between axis values and device pixels. Every point drawn on
// the chart goes through Snap, so that any two ways of drawing a series agree
// on where each point lies.
//
// The arithmetic is in long double: its exponent range holds the distance
// between any two doubles (up to twice the largest) and turns sub-normal
// doubles into normal numbers, so any two distinct finite extremes, down to
// one unit in the last place apart, land exactly on the two edges.
#pragma once

#include <cstdint>

namespace pidplot {

struct ValueRange {
    double min = 0;
    double max = 0;
};

struct AxisMap {
    AxisMap() = default;
    AxisMap(double min, double max, int from, int to);

    double min = 0;  // the value range shown
    double max = 0;
    int from = 0;  // the pixel of min and the pixel of max (to < from on a
    int to = 0;    // vertical axis, whose values grow upwards)

    // All values lie on the middle when the range is empty.
    bool Degenerate() const { return !(max > min); }

    // Where value lies, in fractional pixels, unbounded (NaN for NaN).
    long double Position(long double value) const {
        if (Degenerate()) return (static_cast<long double>(from) + to) / 2;
        return from + (value - min) * scale_;
    }

    // The pixel of value, rounded to the nearest and held within +-1e12 so
    // that far-off points of a zoomed view stay exact integers. Monotonic in
    // value, so sorted values give sorted pixels.
    std::int64_t Snap(long double value) const { return SnapPosition(Position(value)); }

    // A fractional pixel rounded as Snap rounds (halves upwards), held within
    // +-1e12; NaN goes to the low end. Pixels near the image (all but far-off
    // points) round through a double and a truncation: the long double's own
    // conversion to an integer is many times slower.
    static std::int64_t SnapPosition(long double pixel) {
        constexpr double kShift = 1 << 30;  // makes the truncation a floor
        if (pixel > -kShift / 2 && pixel < kShift / 2)
            return static_cast<std::int64_t>(static_cast<double>(pixel) + (0.5 + kShift)) -
                   static_cast<std::int64_t>(kShift);
        if (!(pixel >= -kFarthest)) return -static_cast<std::int64_t>(kFarthest);
        if (pixel > kFarthest) return static_cast<std::int64_t>(kFarthest);
        const long double shifted = pixel + 0.5L;
        auto whole = static_cast<std::int64_t>(shifted);  // towards zero
        if (static_cast<long double>(whole) > shifted) --whole;
        return whole;
    }

    // The value at a (possibly fractional) pixel, unbounded; min when
    // degenerate.
    long double ValueAtExact(long double pixel) const;
    // The same, held within the finite doubles.
    double ValueAt(long double pixel) const;

    static constexpr long double kFarthest = 1e12L;

private:
    long double scale_ = 0;  // pixels per unit
};

// The nearest finite double to value (NaN stays NaN).
double ToFiniteDouble(long double value);

// A non-empty range from two finite values: ordered, and widened by one unit
// in the last place where they are equal.
ValueRange NonEmptyRange(double a, double b);

}  // namespace pidplot
