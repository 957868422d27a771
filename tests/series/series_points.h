// Points for the series' tests and benchmarks: seeded random walks, the shape
// of a noisy loop output, and single points handed over as a run hands them.
#pragma once

#include <pidcore/pidcore.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A seeded random walk of n points at X = 0, 1, 2, ...
inline std::vector<pidcore::Point> RandomWalk(std::size_t n, unsigned seed) {
    std::vector<pidcore::Point> points(n);
    std::uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    double y = 0;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        y += double(std::int64_t(state >> 33) % 2001 - 1000) / 1000.0;
        points[i] = {double(i), y};
    }
    return points;
}

// One point after the series' last.
inline void AddPoint(pidcore::SeriesSink& series, double x, double y) {
    const pidcore::Point point{x, y};
    series.Add(std::span(&point, 1));
}
