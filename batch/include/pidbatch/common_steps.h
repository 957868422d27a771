// The steps that all three series reached, each as its three values: what the
// step-response metrics are computed from.
#pragma once

#include <pidanalysis/metrics.h>
#include <pidcore/pidcore.h>
#include <pidseries/series_values.h>
#include <pidseries/value_column.h>

#include <cstddef>
#include <deque>
#include <functional>

namespace pidbatch {

using TStepConsumer = std::function<void(const pidanalysis::StepValues& step)>;

// Hands over, in step order, every step below the shortest series' count.
void ForEachCommonStep(const pidseries::TSeriesValues& normal, const pidseries::TSeriesValues& scaled,
                       const pidseries::TSeriesValues& setpoint, const TStepConsumer& consume);

// The same steps handed over while a run goes on, for runs that keep no
// series: Series1's values are kept until the scaled run reaches their steps
// (8 bytes a step, from budget), of Series2 and Series3 only the few points
// one has that the other has not yet.
class TStreamedSteps {
public:
    TStreamedSteps(pidseries::TMemoryBudget& budget, TStepConsumer consume);
    TStreamedSteps(const TStreamedSteps&) = delete;
    TStreamedSteps& operator=(const TStreamedSteps&) = delete;

    pidcore::TSeriesSink& Series1() { return normal_; }
    pidcore::TSeriesSink& Series2() { return scaled_; }
    pidcore::TSeriesSink& Series3() { return setpoint_; }

private:
    // Points wait here until the other of Series2 and Series3 has the same step.
    class TPendingSink final : public pidcore::TSeriesSink {
    public:
        explicit TPendingSink(TStreamedSteps& owner) : owner_(&owner) {}
        void Clear() override;
        void Add(std::span<const pidcore::TPoint> points) override;
        bool Reserve(std::size_t) override { return true; }  // never more than a batch waits

        std::deque<double> waiting;

    private:
        TStreamedSteps* owner_;
    };

    void Pass();

    pidseries::TValueColumn normal_;
    TPendingSink scaled_{*this};
    TPendingSink setpoint_{*this};
    std::size_t passed_ = 0;  // steps handed over
    TStepConsumer consume_;
};

}  // namespace pidbatch
