// A series kept as its Y values alone, 8 bytes a step, for runs that draw no
// chart. Its memory comes in chunks from a budget, so a run too long for the
// machine stops with "Out of memory" instead of being killed by the system.
// For one thread at a time, with its budget.
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/memory_budget.h>
#include <pidseries/series_values.h>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace pidseries {

class ValueColumn final : public pidcore::SeriesSink, public SeriesValues {
public:
    // budget must outlive the column; it may be shared with other columns.
    explicit ValueColumn(MemoryBudget& budget) : budget_(&budget) {}
    ~ValueColumn() override;
    ValueColumn(const ValueColumn&) = delete;
    ValueColumn& operator=(const ValueColumn&) = delete;

    // Empties the column but keeps its chunks, and their share of the
    // budget, for the next run: a worker's short runs one after another then
    // cost no system call. The destructor gives them back.
    void Clear() override;
    // Points arrive in step order. When the budget is spent, keeps the points
    // that fit and throws pidtext::EOutOfMemory.
    void Add(std::span<const pidcore::Point> points) override;
    bool Reserve(std::size_t count) override;

    std::size_t Count() const override { return count_; }
    double Y(std::size_t step) const override { return chunks_[step >> kChunkBits][step & (kChunkSize - 1)]; }

    // Values are kept, and taken from the budget, in chunks of 2 MiB mapped
    // straight from the system, so that the budget counts the address space
    // they take: one huge page where the system gives them, so that filling a
    // long run's columns is not spent in page faults.
    static constexpr std::size_t kChunkBits = 18;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kChunkBytes = kChunkSize * sizeof(double);

    // What a column of count values takes from its budget.
    static constexpr std::size_t BytesFor(std::size_t count) {
        return (count + kChunkSize - 1) / kChunkSize * kChunkBytes;
    }

private:
    void AddChunk();

    MemoryBudget* budget_;
    struct Unmap {
        void operator()(double* chunk) const noexcept;
    };
    std::vector<std::unique_ptr<double[], Unmap>> chunks_;
    std::size_t count_ = 0;
};

}  // namespace pidseries
