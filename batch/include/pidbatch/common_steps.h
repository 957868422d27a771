// The steps that all three series reached, handed over while a run goes on.
#pragma once

#include <pidanalysis/metrics.h>
#include <pidcore/pidcore.h>
#include <pidseries/series_values.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace pidbatch {

// Takes the next common steps, a slice at a time, in step order.
using StepSlice = std::function<void(const pidcore::StepColumns& steps)>;

// The steps of pidseries::ForEachCommonStep handed over while a run goes on,
// for runs that keep no series: Series1's values are kept until the scaled
// run reaches their steps; of Series2 and Series3 only the few points one has
// that the other has not yet. With the controllers' u, the steps that all
// five reached: the normal u kept as Series1 is, the scaled u waiting as
// Series2 and Series3 do. For one thread at a time.
class StreamedSteps {
public:
    // Series1 kept in series1 (a pidcore::SeriesSink and a
    // pidseries::SeriesValues, such as pidseries::CodedColumn), which must
    // outlive it.
    template <class Column>
    StreamedSteps(Column& series1, StepSlice consume)
        : StreamedSteps(series1, static_cast<Column*>(nullptr), std::move(consume)) {}
    // With the u when normalEffort is given: the normal one kept there as
    // Series1 in series1.
    template <class Column>
    StreamedSteps(Column& series1, Column* normalEffort, StepSlice consume)
        : series1_(&series1),
          normal_(&series1),
          normalEffortSink_(normalEffort),
          normalEffort_(normalEffort),
          consume_(std::move(consume)) {}
    StreamedSteps(const StreamedSteps&) = delete;
    StreamedSteps& operator=(const StreamedSteps&) = delete;

    pidcore::SeriesSink& Series1() { return *series1_; }
    pidcore::SeriesSink& Series2() { return scaled_; }
    pidcore::SeriesSink& Series3() { return setpoint_; }
    // The sinks of the run's u; none without them.
    pidcore::EffortSinks Effort();

    // After the run: each step that not all series reached (with the u, all
    // five), in step order, with the values of those that did (null for the
    // others, and for the u without them).
    using PartialStep =
        std::function<void(std::size_t step, const double* normal, const double* scaled, const double* setpoint,
                           const double* normalEffort, const double* scaledEffort)>;
    void ForEachPartialStep(const PartialStep& take) const;

    // The points Series2 and Series3 took.
    std::size_t Series2Count() const { return passed_ + scaled_.waiting.size(); }
    std::size_t Series3Count() const { return passed_ + setpoint_.waiting.size(); }

    // After the run, the figures of what it reached (see
    // pidanalysis::SeriesMetrics): those of the steps handed to handed, or,
    // when it stopped before the scaled run drew a point, the normal
    // controller's alone from Series1, against memo5's schedule as the run
    // read it with separator.
    pidanalysis::RunMetrics Metrics(const pidanalysis::MetricsAccumulator& handed, bool stopped,
                                    const pidcore::MemoLines& memo5, char32_t separator) const;

private:
    // Points wait here until the others of Series2, Series3 (and the scaled
    // u) have the same step.
    class PendingSink final : public pidcore::SeriesSink {
    public:
        explicit PendingSink(StreamedSteps& owner) : owner_(&owner) {}
        void Clear() override;
        void Add(std::span<const pidcore::Point> points) override;
        bool Reserve(std::size_t) override { return true; }  // never more than a batch waits

        std::vector<double> waiting;

    private:
        StreamedSteps* owner_;
    };

    void Pass();
    // The steps of Series1 (and the normal u) that can be handed over.
    std::size_t NormalSteps() const;

    pidcore::SeriesSink* series1_;
    const pidseries::SeriesValues* normal_;
    pidcore::SeriesSink* normalEffortSink_ = nullptr;
    const pidseries::SeriesValues* normalEffort_ = nullptr;
    PendingSink scaled_{*this};
    PendingSink setpoint_{*this};
    PendingSink scaledEffort_{*this};
    std::size_t passed_ = 0;  // steps handed over
    StepSlice consume_;
};

}  // namespace pidbatch
