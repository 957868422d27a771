#include <pidanalysis/metrics.h>

#include <algorithm>
#include <limits>

namespace pidanalysis {

MetricsAccumulator::MetricsAccumulator(std::size_t reportedLevels)
    : reportedLevels_(reportedLevels),
      // A NaN setpoint equals nothing, so step 0 always starts a run.
      run_(NewRun(0, std::numeric_limits<double>::quiet_NaN(), 0)) {}

MetricsAccumulator::Chunk MetricsAccumulator::Pending() const {
    return {steps_ - static_cast<std::int64_t>(pending_), pendingSetpoint_.data(),
            pendingNormal_.data(), pendingScaled_.data(), pending_};
}

void MetricsAccumulator::TakePending() {
    const Chunk chunk = Pending();
    SumErrors(normalSums_, chunk.first, chunk.setpoint, chunk.normal, chunk.count);
    SumErrors(scaledSums_, chunk.first, chunk.setpoint, chunk.scaled, chunk.count);
    TrackLevels(run_, levels_, reportedLevels_, chunk);
    pending_ = 0;
}

// The pending steps are taken into copies, leaving the accumulator as it was.
RunMetrics MetricsAccumulator::Result() const {
    const Chunk chunk = Pending();
    ErrorSums normal = normalSums_, scaled = scaledSums_;
    SumErrors(normal, chunk.first, chunk.setpoint, chunk.normal, chunk.count);
    SumErrors(scaled, chunk.first, chunk.setpoint, chunk.scaled, chunk.count);
    Run run = run_;
    LevelList list = levels_;
    TrackLevels(run, list, reportedLevels_, chunk);
    CloseRun(run, steps_, list, reportedLevels_);
    return {steps_, std::move(list.levels), list.notReported, WholeRun(normal), WholeRun(scaled)};
}

RunMetrics MetricsOf(std::span<const double> setpoint, std::span<const double> normal,
                      std::span<const double> scaled) {
    const std::size_t steps = std::min({setpoint.size(), normal.size(), scaled.size()});
    MetricsAccumulator accumulator;
    for (std::size_t i = 0; i < steps; ++i) accumulator.Add(setpoint[i], normal[i], scaled[i]);
    return accumulator.Result();
}

}  // namespace pidanalysis
