#include "common_steps.h"

#include <algorithm>

namespace pidbatch {

void ForEachCommonStep(const pidseries::SeriesValues& normal, const pidseries::SeriesValues& scaled,
                       const pidseries::SeriesValues& setpoint, const StepConsumer& consume) {
    const std::size_t steps = std::min({normal.Count(), scaled.Count(), setpoint.Count()});
    for (std::size_t step = 0; step < steps; ++step) consume(setpoint.Y(step), normal.Y(step), scaled.Y(step));
}

StreamedSteps::StreamedSteps(pidseries::MemoryBudget& budget, StepConsumer consume)
    : normal_(budget), consume_(std::move(consume)) {}

void StreamedSteps::PendingSink::Clear() {
    waiting.clear();
    owner_->passed_ = 0;
}

void StreamedSteps::PendingSink::Add(std::span<const pidcore::Point> points) {
    for (const pidcore::Point& p : points) waiting.push_back(p.Y);
    owner_->Pass();
}

void StreamedSteps::Pass() {
    while (!scaled_.waiting.empty() && !setpoint_.waiting.empty()) {
        // Series1 is complete before the scaled run starts; a step it lacks
        // was reached by fewer than three series.
        if (passed_ < normal_.Count()) consume_(setpoint_.waiting.front(), normal_.Y(passed_), scaled_.waiting.front());
        ++passed_;
        scaled_.waiting.pop_front();
        setpoint_.waiting.pop_front();
    }
}

}  // namespace pidbatch
