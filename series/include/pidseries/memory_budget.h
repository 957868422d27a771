// The memory that the series of a run may take together: the chart's series
// in the window, a batch run's series or columns, one sweep worker's runs.
// Points beyond it are refused with an "Out of memory" error instead of
// letting the system kill us. For one thread at a time: each sweep worker has
// a budget of its own, and the CSV rows' worker takes its memory from the
// run's on the run's thread.
#pragma once

#include <pidtext/resource_errors.h>

#include <cstddef>

namespace pidseries {

class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t limit) : limit_(limit) {}

    // What the process may still allocate (see MemoryAllowance), less a
    // reserve for everything besides the points: the chart's images, the
    // error box, the rest of the window. Measured when the chart is made or
    // a batch run starts, before any point is stored.
    static std::size_t SystemBudget();

    // Throws pidtext::EOutOfMemory, changing nothing, when bytes would exceed the limit.
    void Reserve(std::size_t bytes);
    void Release(std::size_t bytes) noexcept;

    std::size_t Limit() const { return limit_; }
    std::size_t Used() const { return used_; }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};

}  // namespace pidseries
