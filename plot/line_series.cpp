#include <pidplot/line_series.h>

#include <new>

namespace pidplot {

TLineSeries::TLineSeries(QColor color, pidseries::MemoryBudget* budget)
    : color_(color), budget_(budget), points_(std::make_shared<pidseries::PointStore>(budget)) {}

TLineSeries::TLineSeries(QColor color, QString title, std::shared_ptr<pidseries::PointStore> points)
    : color_(color), title_(std::move(title)), points_(std::move(points)) {}

void TLineSeries::Clear() {
    PointsToWrite().Clear();
    Changed();
}

pidseries::PointStore& TLineSeries::PointsToWrite() {
    if (points_.use_count() > 1) points_ = std::make_shared<pidseries::PointStore>(budget_);
    return *points_;
}

void TLineSeries::Add(std::span<const pidcore::Point> points) {
    try {
        points_->Append(points);
    } catch (...) {
        Changed();  // the points kept so far are shown
        throw;
    }
    Changed();
}

bool TLineSeries::Reserve(std::size_t count) {
    try {
        points_->Reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // the points themselves then say "Out of memory" as they arrive
    }
}

void TLineSeries::Changed() {
    if (onChange_) onChange_();
}

}  // namespace pidplot
