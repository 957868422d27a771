#include <pidseries/memory_budget.h>

#include <pidseries/memory_limits.h>
#include <pidseries/storing_thread.h>

namespace pidseries {
namespace {

// Enough for a full-screen repaint and an export at the same time, the error
// box, and the address space that a new thread's stack and malloc arena take.
constexpr std::size_t kReserve = std::size_t{256} << 20;

}  // namespace

std::size_t MemoryBudget::SystemBudget() {
    // The storing thread's parcels hold points on their way to the stores.
    const std::size_t reserve = kReserve + StoringThread::MostParcelBytes();
    const std::size_t allowance = MemoryAllowance();
    return allowance > reserve ? allowance - reserve : 0;
}

void MemoryBudget::Reserve(std::size_t bytes) {
    if (bytes > limit_ - used_) throw pidtext::EOutOfMemory();
    used_ += bytes;
}

void MemoryBudget::Release(std::size_t bytes) noexcept {
    used_ = bytes > used_ ? 0 : used_ - bytes;
}

}  // namespace pidseries
