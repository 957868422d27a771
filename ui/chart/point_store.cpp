#include "point_store.h"

#include <cmath>

namespace {

// Min/max that let a number replace NaN, so NaN never hides a real extreme.
double Lower(double a, double b) { return (b < a || std::isnan(a)) ? b : a; }
double Higher(double a, double b) { return (b > a || std::isnan(a)) ? b : a; }

}  // namespace

TPointStore::TPointStore(TMemoryBudget* budget) : budget_(budget) {}

TPointStore::~TPointStore() { Clear(); }

std::size_t TPointStore::ChunkBytes() { return sizeof(Chunk); }

void TPointStore::Clear() noexcept {
    if (budget_) budget_->Release(chunks_.size() * sizeof(Chunk));
    chunks_.clear();
    count_ = 0;
}

void TPointStore::Append(double x, double y) {
    const std::size_t offset = count_ & (kChunkSize - 1);
    if (offset == 0 && (count_ >> kChunkBits) == chunks_.size()) {
        chunks_.reserve(chunks_.size() + 1);
        if (budget_) budget_->Reserve(sizeof(Chunk));
        try {
            // Left uninitialised: pages are touched only as points arrive.
            chunks_.push_back(std::unique_ptr<Chunk>(new Chunk));
        } catch (...) {
            if (budget_) budget_->Release(sizeof(Chunk));
            throw;
        }
    }
    Chunk& chunk = *chunks_[count_ >> kChunkBits];
    chunk.x[offset] = x;
    chunk.y[offset] = y;
    Summarise(count_);
    ++count_;
}

void TPointStore::Insert(std::size_t index, double x, double y) {
    if (index >= count_) {
        Append(x, y);
        return;
    }
    Append(X(count_ - 1), Y(count_ - 1));
    for (std::size_t i = count_ - 2; i > index; --i) {
        chunks_[i >> kChunkBits]->x[i & (kChunkSize - 1)] = X(i - 1);
        chunks_[i >> kChunkBits]->y[i & (kChunkSize - 1)] = Y(i - 1);
    }
    chunks_[index >> kChunkBits]->x[index & (kChunkSize - 1)] = x;
    chunks_[index >> kChunkBits]->y[index & (kChunkSize - 1)] = y;
    ResummariseFrom(index);
}

// Folds point `index` (the newest of its blocks) into every summary level.
void TPointStore::Summarise(std::size_t index) {
    Chunk& c = *chunks_[index >> kChunkBits];
    const std::size_t offset = index & (kChunkSize - 1);
    const double y = c.y[offset];
    const std::size_t b1 = offset / kBlock1;
    const std::size_t b2 = offset / kBlock2;
    if (offset % kBlock1 == 0) {
        c.min1[b1] = c.max1[b1] = y;
    } else {
        c.min1[b1] = Lower(c.min1[b1], y);
        c.max1[b1] = Higher(c.max1[b1], y);
    }
    if (offset % kBlock2 == 0) {
        c.min2[b2] = c.max2[b2] = y;
    } else {
        c.min2[b2] = Lower(c.min2[b2], y);
        c.max2[b2] = Higher(c.max2[b2], y);
    }
    if (offset == 0) {
        c.min = c.max = y;
    } else {
        c.min = Lower(c.min, y);
        c.max = Higher(c.max, y);
    }
}

void TPointStore::ResummariseFrom(std::size_t index) {
    const std::size_t chunkStart = index & ~(kChunkSize - 1);
    for (std::size_t i = chunkStart; i < count_; ++i) Summarise(i);
}

std::pair<double, double> TPointStore::MinMaxY(std::size_t first, std::size_t last) const {
    double lo = Y(first);
    double hi = lo;
    std::size_t i = first + 1;
    while (i < last) {
        const Chunk& c = *chunks_[i >> kChunkBits];
        const std::size_t offset = i & (kChunkSize - 1);
        if (offset == 0 && i + kChunkSize <= last) {
            lo = Lower(lo, c.min);
            hi = Higher(hi, c.max);
            i += kChunkSize;
        } else if (offset % kBlock2 == 0 && i + kBlock2 <= last) {
            lo = Lower(lo, c.min2[offset / kBlock2]);
            hi = Higher(hi, c.max2[offset / kBlock2]);
            i += kBlock2;
        } else if (offset % kBlock1 == 0 && i + kBlock1 <= last) {
            lo = Lower(lo, c.min1[offset / kBlock1]);
            hi = Higher(hi, c.max1[offset / kBlock1]);
            i += kBlock1;
        } else {
            lo = Lower(lo, c.y[offset]);
            hi = Higher(hi, c.y[offset]);
            ++i;
        }
    }
    return {lo, hi};
}
