// What a run left in one series, read by step: X is the step, so only Y counts.
#pragma once

#include "line_series.h"

#include <cstddef>

namespace pidbatch {

class TSeriesValues {
public:
    virtual ~TSeriesValues() = default;
    virtual std::size_t Count() const = 0;
    virtual double Y(std::size_t step) const = 0;
};

// A chart series read as such.
class TLineSeriesValues final : public TSeriesValues {
public:
    explicit TLineSeriesValues(const TLineSeries& series) : series_(&series) {}
    std::size_t Count() const override { return series_->Count(); }
    double Y(std::size_t step) const override { return series_->Y(step); }

private:
    const TLineSeries* series_;
};

}  // namespace pidbatch
