#include "axis_map.h"

#include <cmath>

namespace {
constexpr double kFarthest = 1e12;
}

std::int64_t TAxisMap::Snap(double value) const {
    if (Degenerate()) return (static_cast<std::int64_t>(from) + to) / 2;
    const double scale = (to - from) / (max - min);
    double pixel = std::floor(from + (value - min) * scale + 0.5);
    if (!(pixel >= -kFarthest)) pixel = -kFarthest;  // also NaN
    if (pixel > kFarthest) pixel = kFarthest;
    return static_cast<std::int64_t>(pixel);
}

double TAxisMap::ValueAt(double pixel) const {
    if (Degenerate() || to == from) return min;
    return min + (pixel - from) * (max - min) / (to - from);
}
