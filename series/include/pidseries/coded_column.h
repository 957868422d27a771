// A series kept coded (see PointStore), for runs that draw no chart but read
// a series back in step order: a settled output takes a few bits a step
// instead of eight bytes. Its memory comes from a budget, so a run too long
// for the machine stops with "Out of memory". For one thread at a time (its
// reads too), with its budget.
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/memory_budget.h>
#include <pidseries/point_store.h>
#include <pidseries/series_values.h>

#include <bit>
#include <cstddef>
#include <span>

namespace pidseries {

class CodedColumn final : public pidcore::SeriesSink, public SeriesValues {
public:
    // budget must outlive the column; it may be shared with other columns.
    explicit CodedColumn(MemoryBudget& budget) : points_(&budget, PointStore::Summaries::NotKept) {}

    void Clear() override {
        run_ = {};
        points_.Clear();
    }
    // Points arrive in step order. When the budget is spent, keeps the points
    // that fit and throws pidtext::EOutOfMemory.
    void Add(std::span<const pidcore::Point> points) override {
        run_ = {};
        points_.Append(points);
    }
    bool Reserve(std::size_t count) override;

    // The most a column of count values whose X is their index (a run's)
    // takes from its budget: its full chunks packed at their largest, and
    // the one being filled.
    static std::size_t MostBytesFor(std::size_t count);

    std::size_t Count() const override { return points_.Count(); }
    // Fastest read in step order: a block is decoded once for its steps, and
    // the steps after the first are read from it directly.
    double Y(std::size_t step) const override {
        if (step - runFirst_ < run_.size()) return std::bit_cast<double>(run_[step - runFirst_]);
        run_ = points_.YRun(step);
        runFirst_ = step;
        return std::bit_cast<double>(run_[0]);
    }
    // A block's values at a time.
    void ReadY(std::size_t first, std::size_t count, double* out) const override;

private:
    PointStore points_;
    // The values last read, of one block, from step runFirst_ on.
    mutable std::span<const std::uint64_t> run_;
    mutable std::size_t runFirst_ = 0;
};

}  // namespace pidseries
