#include <pidplot/axis_map.h>

#include <cfloat>
#include <cmath>
#include <utility>

namespace pidplot {

AxisMap::AxisMap(double min, double max, int from, int to) : min(min), max(max), from(from), to(to) {
    if (!Degenerate()) scale_ = static_cast<long double>(to - from) / (static_cast<long double>(max) - min);
}

long double AxisMap::ValueAtExact(long double pixel) const {
    if (Degenerate() || to == from) return min;
    return min + (pixel - from) / scale_;
}

double AxisMap::ValueAt(long double pixel) const { return ToFiniteDouble(ValueAtExact(pixel)); }

double ToFiniteDouble(long double value) {
    if (value > DBL_MAX) return DBL_MAX;
    if (value < -DBL_MAX) return -DBL_MAX;
    return static_cast<double>(value);
}

ValueRange NonEmptyRange(double a, double b) {
    if (b < a) std::swap(a, b);
    if (a == b) {
        if (b < DBL_MAX)
            b = std::nextafter(b, HUGE_VAL);
        else
            a = std::nextafter(a, -HUGE_VAL);
    }
    return {a, b};
}

}  // namespace pidplot
