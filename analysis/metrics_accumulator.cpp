#include <pidanalysis/metrics.h>

#include <algorithm>
#include <limits>

namespace pidanalysis {

TMetricsAccumulator::TMetricsAccumulator(std::size_t reportedLevels)
    : reportedLevels_(reportedLevels),
      // A NaN setpoint equals nothing, so step 0 always starts a run.
      run_(NewRun(0, std::numeric_limits<double>::quiet_NaN(), 0)) {}

TMetricsAccumulator::TChunk TMetricsAccumulator::Pending() const {
    return {steps_ - static_cast<std::int64_t>(pending_), pendingSetpoint_.data(),
            pendingNormal_.data(), pendingScaled_.data(), pending_};
}

void TMetricsAccumulator::TakePending() {
    const TChunk chunk = Pending();
    SumErrors(normalSums_, chunk.first, chunk.setpoint, chunk.normal, chunk.count);
    SumErrors(scaledSums_, chunk.first, chunk.setpoint, chunk.scaled, chunk.count);
    TrackLevels(run_, levels_, reportedLevels_, chunk);
    pending_ = 0;
}

// The pending steps are taken into copies, leaving the accumulator as it was.
TRunMetrics TMetricsAccumulator::Result() const {
    const TChunk chunk = Pending();
    TErrorSums normal = normalSums_, scaled = scaledSums_;
    SumErrors(normal, chunk.first, chunk.setpoint, chunk.normal, chunk.count);
    SumErrors(scaled, chunk.first, chunk.setpoint, chunk.scaled, chunk.count);
    TRun run = run_;
    TLevelList list = levels_;
    TrackLevels(run, list, reportedLevels_, chunk);
    CloseRun(run, steps_, list, reportedLevels_);
    return {steps_, std::move(list.levels), list.notReported, WholeRun(normal), WholeRun(scaled)};
}

}  // namespace pidanalysis
