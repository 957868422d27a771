#include "line_series.h"

TLineSeries::TLineSeries(QColor color, TMemoryBudget* budget) : color_(color), points_(budget) {}

void TLineSeries::Clear() {
    points_.Clear();
    Changed();
}

void TLineSeries::Add(std::span<const pidcore::TPoint> points) {
    try {
        for (const pidcore::TPoint& p : points) Place(p.X, p.Y);
    } catch (...) {
        Changed();  // the points kept so far are shown
        throw;
    }
    Changed();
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
