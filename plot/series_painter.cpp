#include "series_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pidplot {
namespace {

class SnappedPoints {
public:
    SnappedPoints(const pidseries::PointStore& points, const AxisMap& xMap, const AxisMap& yMap)
        : points_(points), xMap_(xMap), yMap_(yMap) {}

    std::int64_t Column(std::size_t i) const { return xMap_.Snap(points_.X(i)); }
    std::int64_t RowOf(double y) const { return yMap_.Snap(y); }

    // The segment from point a to point b, drawn from the points' true
    // positions, so that it keeps its direction however far off an end lies.
    void Segment(SegmentRaster& raster, std::size_t a, std::size_t b) const {
        raster.Draw(Position(xMap_, points_.X(a)), Position(yMap_, points_.Y(a)), Position(xMap_, points_.X(b)),
                    Position(yMap_, points_.Y(b)));
    }

    // The first index from start on whose column is at least column (or the
    // count). The search begins at start + guess and gallops from there, so a
    // good guess (the size of the previous column) costs only two probes, both
    // next to memory that drawing the column touches anyway.
    std::size_t FirstAtColumn(std::size_t start, std::int64_t column, std::size_t guess) const {
        const std::size_t n = points_.Count();
        if (start >= n || Column(start) >= column) return start;
        // Invariant: Column(lo) < column, and hi == n or Column(hi) >= column.
        std::size_t lo = start;
        std::size_t hi = n;
        const std::size_t probe = start + std::min(std::max<std::size_t>(guess, 1), n - start);
        if (probe < n && Column(probe) < column) {
            lo = probe;
            for (std::size_t stride = 1; stride < n - lo; stride *= 2) {
                if (Column(lo + stride) >= column) {
                    hi = lo + stride;
                    break;
                }
                lo += stride;
            }
        } else {
            hi = probe;
            for (std::size_t stride = 1; stride < hi - lo; stride *= 2) {
                if (Column(hi - stride) < column) {
                    lo = hi - stride;
                    break;
                }
                hi -= stride;
            }
        }
        ++lo;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (Column(mid) < column)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    // Where Snap puts them: NaN at the low end, infinities as far as the
    // format goes.
    static long double Position(const AxisMap& map, double value) {
        const long double position = map.Position(value);
        if (std::isnan(position)) return -AxisMap::kFarthest;
        return std::clamp(position, -kInfinitelyFar, kInfinitelyFar);
    }
    static constexpr long double kInfinitelyFar = 1e4000L;

    const pidseries::PointStore& points_;
    const AxisMap& xMap_;
    const AxisMap& yMap_;
};

// Points sharing a column are joined only by segments that stay in it, whose
// union is the column from their lowest to their highest row; segments between
// columns are drawn as they are. So each column needs its first and last point and
// the extremes of its Y, which the summary gives without visiting the points.
void DrawAggregated(SegmentRaster& raster, const PixelClip& clip, const pidseries::PointStore& points,
                    const SnappedPoints& p) {
    const std::size_t n = points.Count();
    // Segments wholly left or right of the clip show nothing.
    std::size_t i = p.FirstAtColumn(0, clip.left, 1);
    std::size_t guess = 1;
    bool hasPrevious = i > 0;
    std::size_t previous = hasPrevious ? i - 1 : 0;
    while (i < n) {
        const std::int64_t column = p.Column(i);
        if (column > clip.right) break;
        const std::size_t end = p.FirstAtColumn(i + 1, column + 1, guess);
        guess = end - i;
        // The next column most likely ends as far on as this one did.
        points.Prefetch(end + guess - 1);
        if (hasPrevious) p.Segment(raster, previous, i);
        if (end - i > 1) {
            const auto [low, high] = points.MinMaxY(i, end);
            raster.Draw(column, p.RowOf(high), column, p.RowOf(low));
        }
        hasPrevious = true;
        previous = end - 1;
        i = end;
    }
    if (hasPrevious && i < n) p.Segment(raster, previous, i);
}

}  // namespace

void DrawSeries(SegmentRaster& raster, const PixelClip& clip, const pidseries::PointStore& points, const AxisMap& xMap,
                const AxisMap& yMap) {
    if (points.Count() < 2) return;
    DrawAggregated(raster, clip, points, SnappedPoints(points, xMap, yMap));
}

}  // namespace pidplot
