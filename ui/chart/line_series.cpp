#include "line_series.h"

#include <algorithm>

TLineSeries::TLineSeries(QColor color) : color_(color) {}

void TLineSeries::Clear() {
    xs_.clear();
    ys_.clear();
    Changed();
}

void TLineSeries::Add(std::span<const pidcore::TPoint> points) {
    for (const pidcore::TPoint& p : points) {
        if (xs_.empty() || p.X >= xs_.back()) {
            xs_.push_back(p.X);
            ys_.push_back(p.Y);
        } else {
            AddXY(p.X, p.Y);
        }
    }
    Changed();
}

void TLineSeries::AddXY(double x, double y) {
    const auto pos = std::upper_bound(xs_.begin(), xs_.end(), x);
    const auto index = pos - xs_.begin();
    xs_.insert(pos, x);
    ys_.insert(ys_.begin() + index, y);
    Changed();
}

void TLineSeries::Changed() {
    if (onChange_) onChange_();
}
