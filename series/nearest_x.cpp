#include <pidseries/nearest_x.h>

namespace pidseries {

std::optional<std::size_t> IndexOfNearestX(const PointStore& points, double x) {
    const std::size_t n = points.Count();
    if (n == 0) return std::nullopt;
    // The first point at or after x, found as std::ranges::partition_point
    // finds it (clang 14, which builds the fuzzing run, does not take
    // libstdc++'s iota view); the nearest is it or the one before it.
    std::size_t after = 0;
    for (std::size_t count = n; count > 0;) {
        const std::size_t half = count / 2;
        if (points.X(after + half) < x) {
            after += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (after == n) return n - 1;
    if (after == 0) return 0;
    // In long double: the distances between two far-apart doubles overflow.
    const long double above = static_cast<long double>(points.X(after)) - x;
    const long double below = x - static_cast<long double>(points.X(after - 1));
    return above <= below ? after : after - 1;
}

}  // namespace pidseries
