// The steps that all three series reached, handed over while a run goes on.
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/series_values.h>
#include <pidseries/value_column.h>

#include <cstddef>
#include <deque>
#include <functional>

namespace pidbatch {

using pidseries::StepConsumer;

// The steps of pidseries::ForEachCommonStep handed over while a run goes on,
// for runs that keep no series: Series1's values are kept until the scaled run reaches their steps
// (8 bytes a step, from budget), of Series2 and Series3 only the few points
// one has that the other has not yet.
class StreamedSteps {
public:
    StreamedSteps(pidseries::MemoryBudget& budget, StepConsumer consume);
    StreamedSteps(const StreamedSteps&) = delete;
    StreamedSteps& operator=(const StreamedSteps&) = delete;

    pidcore::SeriesSink& Series1() { return normal_; }
    pidcore::SeriesSink& Series2() { return scaled_; }
    pidcore::SeriesSink& Series3() { return setpoint_; }

private:
    // Points wait here until the other of Series2 and Series3 has the same step.
    class PendingSink final : public pidcore::SeriesSink {
    public:
        explicit PendingSink(StreamedSteps& owner) : owner_(&owner) {}
        void Clear() override;
        void Add(std::span<const pidcore::Point> points) override;
        bool Reserve(std::size_t) override { return true; }  // never more than a batch waits

        std::deque<double> waiting;

    private:
        StreamedSteps* owner_;
    };

    void Pass();

    pidseries::ValueColumn normal_;
    PendingSink scaled_{*this};
    PendingSink setpoint_{*this};
    std::size_t passed_ = 0;  // steps handed over
    StepConsumer consume_;
};

}  // namespace pidbatch
