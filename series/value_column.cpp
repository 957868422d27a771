#include <pidseries/value_column.h>

#include <pidtext/resource_errors.h>

#include <sys/mman.h>

#include <algorithm>

namespace pidseries {

ValueColumn::~ValueColumn() { budget_->Release(chunks_.size() * kChunkBytes); }

void ValueColumn::Clear() { count_ = 0; }

void ValueColumn::Unmap::operator()(double* chunk) const noexcept { munmap(chunk, kChunkBytes); }

void ValueColumn::AddChunk() {
    budget_->Reserve(kChunkBytes);
    try {
        chunks_.reserve(chunks_.size() + 1);
        // Not through malloc: its aligned blocks of this size take twice
        // their size in address space, and its plain ones come from a heap
        // that may keep them after they are freed.
        void* memory = mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw pidtext::EOutOfMemory();
        auto* chunk = static_cast<double*>(memory);
        ::madvise(chunk, kChunkBytes, MADV_HUGEPAGE);  // a hint; small pages do as well
        chunks_.emplace_back(chunk);
    } catch (...) {
        budget_->Release(kChunkBytes);
        throw;
    }
}

void ValueColumn::Add(std::span<const pidcore::Point> points) {
    while (!points.empty()) {
        if (count_ == chunks_.size() * kChunkSize) AddChunk();
        double* chunk = chunks_[count_ >> kChunkBits].get();
        const std::size_t offset = count_ & (kChunkSize - 1);
        const std::size_t n = std::min(points.size(), kChunkSize - offset);
        for (std::size_t k = 0; k < n; ++k) chunk[offset + k] = points[k].Y;
        count_ += n;
        points = points.subspan(n);
    }
}

bool ValueColumn::Reserve(std::size_t count) {
    try {
        while (chunks_.size() * kChunkSize - count_ < count) AddChunk();
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // the points then say "Out of memory" as they arrive
    }
}

}  // namespace pidseries
