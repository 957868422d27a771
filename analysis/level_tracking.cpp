// Setpoint levels and each controller's response to them.
#include <pidanalysis/metrics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pidanalysis {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The least double at or above x: a double y is >= x exactly when it is >=
// the result.
double AtOrAbove(long double x) {
    const auto d = static_cast<double>(x);
    return d < x ? std::nextafter(d, kInfinity) : d;
}

// The greatest double at or below x.
double AtOrBelow(long double x) {
    const auto d = static_cast<double>(x);
    return d > x ? std::nextafter(d, -kInfinity) : d;
}

}  // namespace

MetricsAccumulator::Stretch MetricsAccumulator::NewStretch(std::int64_t first, double value, double start,
                                                           const Fractions& fractions) {
    const long double change = static_cast<long double>(value) - start;
    const long double sign = change < 0 ? -1 : 1;
    const long double band = fractions.band * std::fabs(change);
    const Tracking fresh{-kInfinity, -1, -1, first - 1, 0, -1, kInfinity, kInfinity, -kInfinity};
    return {value,
            first,
            start,
            change,
            std::isfinite(change) && change != 0,
            static_cast<double>(sign),
            AtOrAbove(sign * (start + fractions.riseLow * change)),
            AtOrAbove(sign * (start + fractions.riseHigh * change)),
            AtOrAbove(value - band),
            AtOrBelow(value + band),
            fresh,
            fresh};
}

namespace {

// One controller over steps first, first + 1, ... of the stretch, from output.
// Each test's outcome changes only once or twice per level, so the selects
// cost little whether compiled to branches or moves. The track is a local, so
// that it stays in registers; the extended figures are a loop of their own,
// so that the plain one does no more than it needs. (Templates here also
// because the stretch's types are private to the accumulator.)
template <bool Extended, class Stretch, class Tracking>
void Track(const Stretch& stretch, Tracking& kept, std::int64_t first, const double* output, std::size_t count) {
    Tracking track = kept;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t step = first + static_cast<std::int64_t>(k);
        const double y = output[k];
        const double toward = stretch.sign * y;
        if constexpr (Extended) {
            // The first step of the peak (a NaN's from the first NaN).
            const bool further =
                (track.peakStep < 0) | (toward > track.peak) | (std::isnan(toward) & !std::isnan(track.peak));
            track.peakStep = further ? step : track.peakStep;
        }
        // NaN sticks in the peak: no output compares greater than it.
        track.peak = ((toward > track.peak) | std::isnan(toward)) ? toward : track.peak;
        track.reachedLow = ((track.reachedLow < 0) & (toward >= stretch.atLow)) ? step : track.reachedLow;
        track.reachedHigh = ((track.reachedHigh < 0) & (toward >= stretch.atHigh)) ? step : track.reachedHigh;
        // A NaN output counts as outside.
        track.lastOutside = ((y >= stretch.low) & (y <= stretch.high)) ? track.lastOutside : step;
        if constexpr (Extended) {
            // NaN sticks in the trough and the settling min and max as in
            // the peak.
            track.trough = ((toward < track.trough) | std::isnan(toward)) ? toward : track.trough;
            if (track.reachedHigh >= 0) {
                track.settlingMin = ((y < track.settlingMin) | std::isnan(y)) ? y : track.settlingMin;
                track.settlingMax = ((y > track.settlingMax) | std::isnan(y)) ? y : track.settlingMax;
            }
        }
    }
    if (count > 0) track.lastOutput = output[count - 1];
    kept = track;
}

template <class Stretch, class Tracking>
void Track(const Stretch& stretch, Tracking& kept, bool extended, std::int64_t first, const double* output,
           std::size_t count) {
    if (extended)
        Track<true>(stretch, kept, first, output, count);
    else
        Track<false>(stretch, kept, first, output, count);
}

// beyond (a difference in extended precision) in percent of |change|: 0 for
// never beyond, +0 (std::max would keep a -0 difference); a NaN is kept.
// Times 100 first: one rounding, so 0.5 beyond a change of 4 gives 12.5
// exactly.
double PercentBeyond(long double beyond, long double change) {
    const long double past = beyond > 0 || std::isnan(beyond) ? beyond : 0.0L;
    return static_cast<double>(past * 100 / std::fabs(change));
}

// How a controller answered the stretch that ends before step end.
template <class Stretch, class Tracking>
LevelResponse Response(const Stretch& stretch, const Tracking& track, std::int64_t end, bool extended) {
    LevelResponse r;
    // In double, rounded once like the largest error: through extended
    // precision the difference would be rounded twice and may be an ulp off.
    r.finalError = stretch.value - track.lastOutput;
    if (!stretch.relative) return r;
    r.overshootPercent =
        PercentBeyond(static_cast<long double>(track.peak) - stretch.sign * stretch.value, stretch.change);
    if (track.reachedHigh >= 0) r.riseSteps = track.reachedHigh - track.reachedLow;
    if (track.lastOutside != end - 1) r.settlingSteps = track.lastOutside + 1 - stretch.first;
    if (!extended) return r;
    // The sign is +1 or -1: the output times it and back is exact.
    r.peak = PeakOutput{stretch.sign * track.peak, track.peakStep};
    r.undershootPercent =
        PercentBeyond(stretch.sign * stretch.start - static_cast<long double>(track.trough), stretch.change);
    if (track.reachedHigh >= 0) {
        r.settlingMin = track.settlingMin;
        r.settlingMax = track.settlingMax;
    }
    return r;
}

}  // namespace

// Keeps the stretch that ends before step end when it is a level.
void MetricsAccumulator::CloseStretch(const Stretch& stretch, std::int64_t end, LevelList& list,
                                      std::size_t reportedLevels, const Fractions& fractions) {
    if (end - stretch.first < 2) return;
    if (list.levels.size() >= reportedLevels) {
        ++list.notReported;
        return;
    }
    // The change in double, rounded once as the errors are.
    list.levels.push_back(
        {stretch.first, end - stretch.first, stretch.value, stretch.value - stretch.start,
         Response(stretch, stretch.normal, end, fractions.extended),
         fractions.withScaled ? Response(stretch, stretch.scaled, end, fractions.extended) : LevelResponse{}});
}

void MetricsAccumulator::TrackLevels(Stretch& stretch, LevelList& list, std::size_t reportedLevels,
                                     const Fractions& fractions, const Slice& slice) {
    const double* const end = slice.setpoint + slice.count;
    // A stretch of equal setpoints at a time.
    for (const double* from = slice.setpoint; from != end;) {
        const std::size_t k = static_cast<std::size_t>(from - slice.setpoint);
        const std::int64_t step = slice.first + static_cast<std::int64_t>(k);
        const double setpoint = *from;
        const double* const to = std::find_if(from + 1, end, [&](double next) { return next != setpoint; });
        if (setpoint != stretch.value) {
            // A ramp's steps close no level: no call for each of them.
            if (step - stretch.first >= 2) CloseStretch(stretch, step, list, reportedLevels, fractions);
            if (to - from == 1 && to != end) {
                // One step and the next differs (a ramp): no level, only the
                // start of the next stretch. Its thresholds and tracks go unused.
                stretch.value = setpoint;
                stretch.first = step;
                from = to;
                continue;
            }
            // The first stretch has no setpoint before it: it starts from the
            // normal controller's output (both start at 0).
            stretch = NewStretch(step, setpoint, step == 0 ? slice.normal[k] : stretch.value, fractions);
        }
        const auto count = static_cast<std::size_t>(to - from);
        Track(stretch, stretch.normal, fractions.extended, step, slice.normal + k, count);
        if (fractions.withScaled) Track(stretch, stretch.scaled, fractions.extended, step, slice.scaled + k, count);
        from = to;
    }
}

}  // namespace pidanalysis
