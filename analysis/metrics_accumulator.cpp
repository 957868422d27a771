#include <pidanalysis/metrics.h>

#include <algorithm>
#include <limits>

namespace pidanalysis {

MetricsAccumulator::MetricsAccumulator(std::size_t reportedLevels)
    : MetricsAccumulator(MetricsSettings{}, Controllers::Both, reportedLevels) {}

MetricsAccumulator::MetricsAccumulator(const MetricsSettings& settings, Controllers controllers,
                                       std::size_t reportedLevels)
    : settings_(settings),
      // Percent over 100 in extended precision: 10, 90 and 2 give the nearest
      // extended values of 0.1, 0.9 and 0.02, as literals would.
      fractions_{settings.riseLowPercent / 100, settings.riseHighPercent / 100, settings.settlingBandPercent / 100,
                 settings.extended, controllers == Controllers::Both},
      reportedLevels_(reportedLevels),
      // A NaN setpoint equals nothing, so step 0 always starts a stretch.
      stretch_(NewStretch(0, std::numeric_limits<double>::quiet_NaN(), 0, fractions_)) {}

MetricsAccumulator::Slice MetricsAccumulator::Pending() const {
    return {steps_ - static_cast<std::int64_t>(pending_), pendingSetpoint_.data(), pendingNormal_.data(),
            pendingScaled_.data(), pending_};
}

void MetricsAccumulator::Add(const pidcore::StepColumns& steps) {
    std::size_t k = 0;
    while (k < steps.count) {
        if (pending_ == 0 && steps.count - k >= kSliceSteps) {
            // No scaled column for the normal controller alone (no offset from null).
            Take({steps_, steps.setpoint + k, steps.normal + k, fractions_.withScaled ? steps.scaled + k : nullptr,
                  kSliceSteps});
            steps_ += static_cast<std::int64_t>(kSliceSteps);
            k += kSliceSteps;
            continue;
        }
        const std::size_t n = std::min(kSliceSteps - pending_, steps.count - k);
        std::copy_n(steps.setpoint + k, n, pendingSetpoint_.data() + pending_);
        std::copy_n(steps.normal + k, n, pendingNormal_.data() + pending_);
        if (fractions_.withScaled) std::copy_n(steps.scaled + k, n, pendingScaled_.data() + pending_);
        pending_ += n;
        steps_ += static_cast<std::int64_t>(n);
        k += n;
        if (pending_ == kSliceSteps) TakePending();
    }
}

void MetricsAccumulator::Take(const Slice& slice) {
    SumErrors(normalSums_, slice.first, slice.setpoint, slice.normal, slice.count);
    if (fractions_.withScaled) SumErrors(scaledSums_, slice.first, slice.setpoint, slice.scaled, slice.count);
    TrackLevels(stretch_, levels_, reportedLevels_, fractions_, slice);
}

void MetricsAccumulator::TakePending() {
    Take(Pending());
    pending_ = 0;
}

// The pending steps are taken into copies, leaving the accumulator as it was.
RunMetrics MetricsAccumulator::Result() const {
    const Slice slice = Pending();
    ErrorSums normal = normalSums_, scaled = scaledSums_;
    SumErrors(normal, slice.first, slice.setpoint, slice.normal, slice.count);
    if (fractions_.withScaled) SumErrors(scaled, slice.first, slice.setpoint, slice.scaled, slice.count);
    Stretch stretch = stretch_;
    LevelList list = levels_;
    TrackLevels(stretch, list, reportedLevels_, fractions_, slice);
    CloseStretch(stretch, steps_, list, reportedLevels_, fractions_);
    return {steps_,           std::move(list.levels), list.notReported, WholeRun(normal),
            WholeRun(scaled), fractions_.withScaled,  settings_};
}

}  // namespace pidanalysis
