/*
 * Keeps a running count of reserved bytes within a limit.
 */
#include "memory_budget.h"

#include <unistd.h>

#include <limits>

std::size_t TMemoryBudget::HalfOfPhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::size_t>::max() / 2;
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

void TMemoryBudget::Reserve(std::size_t bytes) {
    // Subtracting from the limit, rather than adding to used_, keeps a huge request from wrapping
    // round.
    if (bytes > limit_ - used_) throw EOutOfMemory();
    used_ += bytes;
}

void TMemoryBudget::Release(std::size_t bytes) noexcept {
    // Stops at 0, because an unsigned count would wrap below it.
    used_ = bytes > used_ ? 0 : used_ - bytes;
}
