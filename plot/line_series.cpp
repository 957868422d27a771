#include <pidplot/line_series.h>

#include <limits>
#include <new>

namespace pidplot {

TLineSeries::TLineSeries(QColor color, pidseries::MemoryBudget* budget) : color_(color), points_(budget) {}

void TLineSeries::Clear() {
    points_.Clear();
    Changed();
}

void TLineSeries::Add(std::span<const pidcore::Point> points) {
    try {
        // Runs of ascending X (all of a simulation's points) go to the end
        // in one piece; any other point is placed on its own.
        while (!points.empty()) {
            double last = Count() ? X(Count() - 1) : -std::numeric_limits<double>::infinity();
            std::size_t run = 0;
            while (run < points.size() && points[run].X >= last) last = points[run++].X;
            if (run == 0) {
                Place(points[0].X, points[0].Y);
                run = 1;
            } else {
                points_.Append(points.first(run));
            }
            points = points.subspan(run);
        }
    } catch (...) {
        Changed();  // the points kept so far are shown
        throw;
    }
    Changed();
}

bool TLineSeries::Reserve(std::size_t count) {
    try {
        points_.Reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // the points themselves then say "Out of memory" as they arrive
    }
}

void TLineSeries::AddXY(double x, double y) {
    Place(x, y);
    Changed();
}

void TLineSeries::Place(double x, double y) {
    const std::size_t n = points_.Count();
    if (n == 0 || x >= points_.X(n - 1)) {
        points_.Append(x, y);
        return;
    }
    // After the last point whose X is <= x: the first whose X is greater.
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (points_.X(mid) <= x)
            lo = mid + 1;
        else
            hi = mid;
    }
    points_.Insert(lo, x, y);
}

void TLineSeries::Changed() {
    if (onChange_) onChange_();
}

}  // namespace pidplot
