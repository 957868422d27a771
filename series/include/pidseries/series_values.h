// What a run left in one series, read by step: X is the step, so only Y counts.
#pragma once

#include <pidcore/step_values.h>

#include <cstddef>
#include <functional>

namespace pidseries {

class SeriesValues {
public:
    virtual ~SeriesValues() = default;
    virtual std::size_t Count() const = 0;
    virtual double Y(std::size_t step) const = 0;
    // The Y of the steps [first, first + count), to out: for a reader of many
    // steps at once, one call instead of one a step.
    virtual void ReadY(std::size_t first, std::size_t count, double* out) const;
};

using StepConsumer = std::function<void(const pidcore::StepValues& step)>;
// Told how many of all the steps are handed over; it may throw to stop.
using StepProgress = std::function<void(std::size_t done, std::size_t steps)>;

// Hands over, in step order, every step below the shortest series' count:
// the steps that all three series reached, each as its three values, which
// the step-response metrics are computed from. progress, when given, is told
// every 65536 steps and at the end.
void ForEachCommonStep(const SeriesValues& normal, const SeriesValues& scaled, const SeriesValues& setpoint,
                       const StepConsumer& consume, const StepProgress& progress = {});

}  // namespace pidseries
