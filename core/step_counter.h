// The steps of one controller run, as the command's progress is told them.
#pragma once

#include <pidcore/pidcore.h>

#include <cstdint>

namespace pidcore {

// Counts the steps whose points the series have taken and tells the progress,
// when there is one, after each slice of steps; throws ERunCancelled when it
// says stop.
class StepCounter {
public:
    StepCounter(RunProgress* progress, Controller controller, std::int64_t total)
        : progress_(progress), controller_(controller), total_(total) {}

    void Done(std::int64_t steps) {
        done_ += steps;
        if (progress_ != nullptr && !progress_->Proceed(controller_, done_, total_)) throw ERunCancelled();
    }

private:
    RunProgress* progress_;
    Controller controller_;
    std::int64_t total_;
    std::int64_t done_ = 0;
};

}  // namespace pidcore
