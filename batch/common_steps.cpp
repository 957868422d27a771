#include <pidbatch/common_steps.h>

namespace pidbatch {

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
        if (passed_ < normal_.Count())
            consume_({.normal = normal_.Y(passed_),
                      .scaled = scaled_.waiting.front(),
                      .setpoint = setpoint_.waiting.front()});
        ++passed_;
        scaled_.waiting.pop_front();
        setpoint_.waiting.pop_front();
    }
}

}  // namespace pidbatch
