// What the series hold at a place on the X axis, for the readout that follows
// the pointer over the chart.
#pragma once

#include <pidplot/line_series.h>

#include <optional>
#include <span>
#include <vector>

namespace pidplot {

struct ReadoutLine {
    const TLineSeries* series;
    double y;
};

struct Readout {
    double x;                        // the X the lines are read at
    std::vector<ReadoutLine> lines;  // in the order the series were given
};

// The readout at value x of the X axis. x lies over a series within the
// series' X span widened at each end by half the spacing of its points there,
// and by at least reach (half a pixel, so that an end point or a lone one
// can be pointed at at any zoom). The readout's X is that of the point
// nearest x among the series x lies over (of two equally near, the larger);
// each of those series with a point at exactly that X gives a line, so a
// series that stopped short shows none. None when x lies over no series.
// Costs a binary search per series.
std::optional<Readout> ReadoutAt(std::span<const TLineSeries* const> series, double x, double reach);

}  // namespace pidplot
