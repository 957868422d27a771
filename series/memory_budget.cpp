#include <pidseries/memory_budget.h>

#include <pidlimits/memory_limits.h>

namespace pidseries {
namespace {

// Enough for a full-screen repaint and an export at the same time, the error
// box, and the threads that Qt starts. A thread of our own takes its memory
// from the budget it works for.
constexpr std::size_t kReserve = std::size_t{256} << 20;

}  // namespace

std::size_t MemoryBudget::SystemBudget() {
    const std::size_t allowance = pidlimits::MemoryAllowance();
    return allowance > kReserve ? allowance - kReserve : 0;
}

void MemoryBudget::Reserve(std::size_t bytes) {
    if (bytes > limit_ - used_) throw pidtext::EOutOfMemory();
    used_ += bytes;
}

void MemoryBudget::Release(std::size_t bytes) noexcept { used_ = bytes > used_ ? 0 : used_ - bytes; }

}  // namespace pidseries
