#include <pidanalysis/metrics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pidanalysis {

TMetricsAccumulator::TMetricsAccumulator(std::size_t reportedLevels)
    : reportedLevels_(reportedLevels),
      // NaN equals nothing, so step 0 always starts a run.
      runValue_(std::numeric_limits<double>::quiet_NaN()) {}

void TMetricsAccumulator::AddError(TErrorSums& sums, std::int64_t step, long double error) {
    const long double magnitude = std::fabs(error);
    sums.iae += magnitude;
    sums.ise += error * error;
    // Extended range: i < 2^63 times |e| <= 2^1024 stays finite; only the
    // final rounding to double may give infinity.
    sums.itae += static_cast<long double>(step) * magnitude;
    // The first NaN is the largest error from there on; nothing compares
    // greater than it afterwards.
    const bool firstNaN = std::isnan(magnitude) && !std::isnan(sums.largest);
    if (magnitude > sums.largest || firstNaN) [[unlikely]] {
        sums.largest = magnitude;
        sums.largestStep = step;
    }
}

// Written with selects rather than branches: every step of a level takes
// this path, and the outcome of each test changes only once or twice per level.
void TMetricsAccumulator::Track(TRunTrack& track, std::int64_t step, double output) const {
    const long double toward = runSign_ * output;
    // NaN sticks in the peak: no output compares greater than it.
    track.peak = (toward > track.peak || std::isnan(toward)) ? toward : track.peak;
    track.reached10 = (track.reached10 < 0 && toward >= runAt10_) ? step : track.reached10;
    track.reached90 = (track.reached90 < 0 && toward >= runAt90_) ? step : track.reached90;
    const long double offset = std::fabs(static_cast<long double>(output) - runValue_);
    // Written so that a NaN output counts as outside.
    track.lastOutside = !(offset <= runBand_) ? step : track.lastOutside;
    track.lastOutput = output;
}

void TMetricsAccumulator::StartRun(double setpoint, double normal) {
    if (steps_ - runFirst_ >= 2) KeepRun(levels_, levelsNotReported_);
    const long double start = steps_ == 0 ? normal : runValue_;
    runValue_ = setpoint;
    runFirst_ = steps_;
    runChange_ = static_cast<long double>(setpoint) - start;
    runRelative_ = std::isfinite(runChange_) && runChange_ != 0;
    runSign_ = runChange_ < 0 ? -1 : 1;
    runAt10_ = runSign_ * (start + 0.1L * runChange_);
    runAt90_ = runSign_ * (start + 0.9L * runChange_);
    runBand_ = 0.02L * std::fabs(runChange_);
    const TRunTrack fresh{-std::numeric_limits<long double>::infinity(), -1, -1, runFirst_ - 1, 0};
    normalRun_ = fresh;
    scaledRun_ = fresh;
}

void TMetricsAccumulator::Add(double setpoint, double normal, double scaled) {
    const std::int64_t step = steps_;
    if (setpoint != runValue_) [[unlikely]]
        StartRun(setpoint, normal);
    AddError(normalSums_, step, static_cast<long double>(setpoint) - normal);
    AddError(scaledSums_, step, static_cast<long double>(setpoint) - scaled);
    Track(normalRun_, step, normal);
    Track(scaledRun_, step, scaled);
    steps_ = step + 1;
}

TLevelResponse TMetricsAccumulator::Response(const TRunTrack& track) const {
    TLevelResponse r;
    r.finalError = static_cast<double>(static_cast<long double>(runValue_) - track.lastOutput);
    if (!runRelative_) return r;
    const long double beyond = track.peak - runSign_ * runValue_;
    // std::max would drop a NaN peak; keep it.
    const long double overshoot = std::isnan(beyond) ? beyond : std::max(beyond, 0.0L);
    // Times 100 first: one rounding, so 0.5 beyond a change of 4 gives 12.5
    // exactly.
    r.overshootPercent = static_cast<double>(overshoot * 100 / std::fabs(runChange_));
    if (track.reached90 >= 0) r.riseSteps = track.reached90 - track.reached10;
    const std::int64_t last = steps_ - 1;
    if (track.lastOutside != last) r.settlingSteps = track.lastOutside + 1 - runFirst_;
    return r;
}

// Adds the current run, which must have at least two steps, to levels.
void TMetricsAccumulator::KeepRun(std::vector<TLevelMetrics>& levels,
                                  std::int64_t& notReported) const {
    if (levels.size() >= reportedLevels_) {
        ++notReported;
        return;
    }
    levels.push_back({runFirst_, steps_ - runFirst_, runValue_, static_cast<double>(runChange_),
                      Response(normalRun_), Response(scaledRun_)});
}

TRunMetrics TMetricsAccumulator::Result() const {
    TRunMetrics m;
    m.steps = steps_;
    m.levels = levels_;
    m.levelsNotReported = levelsNotReported_;
    if (steps_ - runFirst_ >= 2) KeepRun(m.levels, m.levelsNotReported);
    // Rounding to double gives infinity for a sum past the double range
    // (IEEE conversion, no undefined behaviour).
    const auto whole = [](const TErrorSums& s) {
        TControllerMetrics c{static_cast<double>(s.iae), static_cast<double>(s.ise),
                             static_cast<double>(s.itae), std::nullopt};
        if (s.largestStep >= 0)
            c.largestError = TLargestError{static_cast<double>(s.largest), s.largestStep};
        return c;
    };
    m.normal = whole(normalSums_);
    m.scaled = whole(scaledSums_);
    return m;
}

TRunMetrics MetricsOf(std::span<const double> setpoint, std::span<const double> normal,
                      std::span<const double> scaled) {
    const std::size_t steps = std::min({setpoint.size(), normal.size(), scaled.size()});
    TMetricsAccumulator accumulator;
    for (std::size_t i = 0; i < steps; ++i) accumulator.Add(setpoint[i], normal[i], scaled[i]);
    return accumulator.Result();
}

}  // namespace pidanalysis
