// A chart series read as what a run left in it.
#pragma once

#include <pidplot/line_series.h>
#include <pidseries/series_values.h>

#include <cstddef>

namespace pidplot {

class LineSeriesValues final : public pidseries::SeriesValues {
public:
    explicit LineSeriesValues(const TLineSeries& series) : series_(&series) {}
    std::size_t Count() const override { return series_->Count(); }
    double Y(std::size_t step) const override { return series_->Y(step); }

private:
    const TLineSeries* series_;
};

}  // namespace pidplot
