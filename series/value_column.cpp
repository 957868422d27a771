#include <pidseries/value_column.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace pidseries {

ValueColumn::~ValueColumn() { Clear(); }

void ValueColumn::Clear() {
    budget_->Release(chunks_.size() * kChunkBytes);
    chunks_.clear();
    count_ = 0;
}

void ValueColumn::Free::operator()(double* chunk) const noexcept { std::free(chunk); }

void ValueColumn::AddChunk() {
    budget_->Reserve(kChunkBytes);
    try {
        chunks_.reserve(chunks_.size() + 1);
        auto* chunk = static_cast<double*>(std::aligned_alloc(kChunkBytes, kChunkBytes));
        if (chunk == nullptr) throw std::bad_alloc();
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
