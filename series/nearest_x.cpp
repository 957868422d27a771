#include <pidseries/nearest_x.h>

#include <cmath>

namespace pidseries {
namespace {

// Whether a + b <= twice, exactly: the sum in extended precision and what
// its rounding left out (Knuth's two-sum), where the rounded sum alone ties.
bool SumAtMost(double a, double b, long double twice) {
    const long double sum = static_cast<long double>(a) + b;
    if (sum != twice) return sum < twice;
    const long double bPart = sum - a;
    return (a - (sum - bPart)) + (b - bPart) <= 0;
}

}  // namespace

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
    if (above != below || std::isinf(above)) return above <= below ? after : after - 1;
    // Two distances far larger than their difference can round to the same
    // long double: X(after) is the nearer when X(after - 1) + X(after) <= 2x.
    return SumAtMost(points.X(after - 1), points.X(after), 2.0L * x) ? after : after - 1;
}

}  // namespace pidseries
