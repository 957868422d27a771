#include <pidseries/series_values.h>

#include <algorithm>

namespace pidseries {

void ForEachCommonStep(const TSeriesValues& normal, const TSeriesValues& scaled, const TSeriesValues& setpoint,
                       const TStepConsumer& consume) {
    const std::size_t steps = std::min({normal.Count(), scaled.Count(), setpoint.Count()});
    for (std::size_t step = 0; step < steps; ++step) consume(setpoint.Y(step), normal.Y(step), scaled.Y(step));
}

}  // namespace pidseries
