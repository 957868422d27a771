#include <pidplot/value_readout.h>

#include <pidseries/nearest_x.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pidplot {
namespace {

// In long double throughout: spans and distances between far-apart doubles
// overflow a double.
bool LiesOver(const TLineSeries& series, long double x, long double reach) {
    const std::size_t n = series.Count();
    const long double first = series.X(0);
    const long double last = series.X(n - 1);
    const long double before = n > 1 ? (series.X(1) - first) / 2 : 0;
    const long double after = n > 1 ? (last - series.X(n - 2)) / 2 : 0;
    return x >= first - std::max(before, reach) && x <= last + std::max(after, reach);
}

struct Nearest {
    const TLineSeries* series;
    std::size_t index;
    double x;
};

}  // namespace

std::optional<Readout> ReadoutAt(std::span<const TLineSeries* const> series, double x, double reach) {
    std::vector<Nearest> over;
    for (const TLineSeries* s : series) {
        if (s->Count() == 0 || !LiesOver(*s, x, reach)) continue;
        const std::size_t i = *pidseries::IndexOfNearestX(s->Points(), x);
        over.push_back({s, i, s->X(i)});
    }
    if (over.empty()) return std::nullopt;
    const auto distance = [x](const Nearest& n) { return std::abs(static_cast<long double>(n.x) - x); };
    const auto nearest = std::ranges::min_element(over, [&](const Nearest& a, const Nearest& b) {
        return distance(a) < distance(b) || (distance(a) == distance(b) && a.x > b.x);
    });
    Readout readout{nearest->x, {}};
    for (const Nearest& n : over)
        if (n.x == readout.x) readout.lines.push_back({n.series, n.series->Y(n.index)});
    return readout;
}

}  // namespace pidplot
