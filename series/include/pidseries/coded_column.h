// A series kept coded (see PointStore), for runs that draw no chart but read
// a series back in step order: a settled output takes a few bits a step
// instead of eight bytes. Its memory comes from a budget, so a run too long
// for the machine stops with "Out of memory".
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/memory_budget.h>
#include <pidseries/point_store.h>
#include <pidseries/series_values.h>

#include <cstddef>
#include <span>

namespace pidseries {

class CodedColumn final : public pidcore::SeriesSink, public SeriesValues {
public:
    // budget must outlive the column; it may be shared with other columns.
    explicit CodedColumn(MemoryBudget& budget) : points_(&budget) {}

    void Clear() override { points_.Clear(); }
    // Points arrive in step order. When the budget is spent, keeps the points
    // that fit and throws pidtext::EOutOfMemory.
    void Add(std::span<const pidcore::Point> points) override { points_.Append(points); }
    bool Reserve(std::size_t count) override;

    std::size_t Count() const override { return points_.Count(); }
    // Fastest read in step order: a block is decoded once for its steps.
    double Y(std::size_t step) const override { return points_.Y(step); }

private:
    PointStore points_;
};

}  // namespace pidseries
