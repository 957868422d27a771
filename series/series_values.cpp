#include <pidseries/series_values.h>

#include <algorithm>

namespace pidseries {

void SeriesValues::ReadY(std::size_t first, std::size_t count, double* out) const {
    for (std::size_t k = 0; k < count; ++k) out[k] = Y(first + k);
}

void ForEachCommonStep(const SeriesValues& normal, const SeriesValues& scaled, const SeriesValues& setpoint,
                       const StepConsumer& consume, const StepProgress& progress) {
    constexpr std::size_t kReportEvery = std::size_t{1} << 16;
    const std::size_t steps = std::min({normal.Count(), scaled.Count(), setpoint.Count()});
    for (std::size_t step = 0; step < steps; ++step) {
        if (progress && step % kReportEvery == 0) progress(step, steps);
        consume({.normal = normal.Y(step), .scaled = scaled.Y(step), .setpoint = setpoint.Y(step)});
    }
    if (progress) progress(steps, steps);
}

}  // namespace pidseries
