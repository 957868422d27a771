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

MetricsAccumulator::Stretch MetricsAccumulator::NewStretch(std::int64_t first, double value, double start) {
    const long double change = static_cast<long double>(value) - start;
    const long double sign = change < 0 ? -1 : 1;
    const long double band = 0.02L * std::fabs(change);
    const Tracking fresh{-kInfinity, -1, -1, first - 1, 0};
    return {value,
            first,
            start,
            change,
            std::isfinite(change) && change != 0,
            static_cast<double>(sign),
            AtOrAbove(sign * (start + 0.1L * change)),
            AtOrAbove(sign * (start + 0.9L * change)),
            AtOrAbove(value - band),
            AtOrBelow(value + band),
            fresh,
            fresh};
}

namespace {

// One controller over steps first, first + 1, ... of the stretch, from output.
// Each test's outcome changes only once or twice per level, so the selects
// cost little whether compiled to branches or moves. The track is a local, so
// that it stays in registers. (Templates here only because the stretch's types are
// private to the accumulator.)
template <class Stretch, class Tracking>
void Track(const Stretch& stretch, Tracking& kept, std::int64_t first, const double* output, std::size_t count) {
    Tracking track = kept;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t step = first + static_cast<std::int64_t>(k);
        const double y = output[k];
        const double toward = stretch.sign * y;
        // NaN sticks in the peak: no output compares greater than it.
        track.peak = ((toward > track.peak) | std::isnan(toward)) ? toward : track.peak;
        track.reached10 = ((track.reached10 < 0) & (toward >= stretch.at10)) ? step : track.reached10;
        track.reached90 = ((track.reached90 < 0) & (toward >= stretch.at90)) ? step : track.reached90;
        // A NaN output counts as outside.
        track.lastOutside = ((y >= stretch.low) & (y <= stretch.high)) ? track.lastOutside : step;
    }
    if (count > 0) track.lastOutput = output[count - 1];
    kept = track;
}

// How a controller answered the stretch that ends before step end.
template <class Stretch, class Tracking>
LevelResponse Response(const Stretch& stretch, const Tracking& track, std::int64_t end) {
    LevelResponse r;
    // In double, rounded once like the largest error: through extended
    // precision the difference would be rounded twice and may be an ulp off.
    r.finalError = stretch.value - track.lastOutput;
    if (!stretch.relative) return r;
    const long double beyond = static_cast<long double>(track.peak) - stretch.sign * stretch.value;
    // Never beyond is +0 (std::max would keep a -0 difference); a NaN peak is kept.
    const long double overshoot = beyond > 0 || std::isnan(beyond) ? beyond : 0.0L;
    // Times 100 first: one rounding, so 0.5 beyond a change of 4 gives 12.5
    // exactly.
    r.overshootPercent = static_cast<double>(overshoot * 100 / std::fabs(stretch.change));
    if (track.reached90 >= 0) r.riseSteps = track.reached90 - track.reached10;
    if (track.lastOutside != end - 1) r.settlingSteps = track.lastOutside + 1 - stretch.first;
    return r;
}

}  // namespace

// Keeps the stretch that ends before step end when it is a level.
void MetricsAccumulator::CloseStretch(const Stretch& stretch, std::int64_t end, LevelList& list,
                                      std::size_t reportedLevels) {
    if (end - stretch.first < 2) return;
    if (list.levels.size() >= reportedLevels) {
        ++list.notReported;
        return;
    }
    // The change in double, rounded once as the errors are.
    list.levels.push_back({stretch.first, end - stretch.first, stretch.value, stretch.value - stretch.start,
                           Response(stretch, stretch.normal, end), Response(stretch, stretch.scaled, end)});
}

void MetricsAccumulator::TrackLevels(Stretch& stretch, LevelList& list, std::size_t reportedLevels,
                                     const Slice& slice) {
    const double* const end = slice.setpoint + slice.count;
    // A stretch of equal setpoints at a time.
    for (const double* from = slice.setpoint; from != end;) {
        const std::size_t k = static_cast<std::size_t>(from - slice.setpoint);
        const std::int64_t step = slice.first + static_cast<std::int64_t>(k);
        const double setpoint = *from;
        const double* const to = std::find_if(from + 1, end, [&](double next) { return next != setpoint; });
        if (setpoint != stretch.value) {
            CloseStretch(stretch, step, list, reportedLevels);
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
            stretch = NewStretch(step, setpoint, step == 0 ? slice.normal[k] : stretch.value);
        }
        const auto count = static_cast<std::size_t>(to - from);
        Track(stretch, stretch.normal, step, slice.normal + k, count);
        Track(stretch, stretch.scaled, step, slice.scaled + k, count);
        from = to;
    }
}

}  // namespace pidanalysis
