#include <pidseries/nearest_x.h>

#include <algorithm>
#include <ranges>

namespace pidseries {

std::optional<std::size_t> IndexOfNearestX(const TPointStore& points, double x) {
    const std::size_t n = points.Count();
    if (n == 0) return std::nullopt;
    // The first point at or after x; the nearest is it or the one before it.
    const auto indices = std::views::iota(std::size_t{0}, n);
    const auto first = std::ranges::partition_point(indices, [&](std::size_t i) { return points.X(i) < x; });
    const auto after = static_cast<std::size_t>(first - indices.begin());
    if (after == n) return n - 1;
    if (after == 0) return 0;
    // In long double: the distances between two far-apart doubles overflow.
    const long double above = static_cast<long double>(points.X(after)) - x;
    const long double below = x - static_cast<long double>(points.X(after - 1));
    return above <= below ? after : after - 1;
}

}  // namespace pidseries
