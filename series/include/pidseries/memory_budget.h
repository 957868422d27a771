// The memory that a chart's series may take together. Points beyond it are
// refused with an "Out of memory" error instead of letting the system kill us.
#pragma once

#include <cstddef>
#include <new>

// The error of a refused reservation; the error box shows its text.
class EOutOfMemory final : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Out of memory"; }
};

class TMemoryBudget {
public:
    explicit TMemoryBudget(std::size_t limit) : limit_(limit) {}

    // What the process may still allocate (see MemoryAllowance), less a
    // reserve for everything besides the points: the chart's images, the
    // error box, the rest of the window. Measured once, when the chart is
    // made, before any point is stored.
    static std::size_t SystemBudget();

    // Throws EOutOfMemory, changing nothing, when bytes would exceed the limit.
    void Reserve(std::size_t bytes);
    void Release(std::size_t bytes) noexcept;

    std::size_t Limit() const { return limit_; }
    std::size_t Used() const { return used_; }

private:
    std::size_t limit_;
    std::size_t used_ = 0;
};
