#include "point_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>

namespace {

// Extremes start empty (+inf, -inf) and take values with std::min/max, whose
// comparisons are false for NaN: NaN is skipped without a test of its own,
// and the loops stay free of branches.
struct TExtremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void Take(const double* values, std::size_t n) {
        double lo = low, hi = high;
        for (std::size_t k = 0; k < n; ++k) {
            lo = std::min(lo, values[k]);
            hi = std::max(hi, values[k]);
        }
        low = lo;
        high = hi;
    }
    // pairs: n (lowest, highest) pairs.
    void TakePairs(const double* pairs, std::size_t n) {
        double lo = low, hi = high;
        for (std::size_t k = 0; k < n; ++k) {
            lo = std::min(lo, pairs[2 * k]);
            hi = std::max(hi, pairs[2 * k + 1]);
        }
        low = lo;
        high = hi;
    }
};

}  // namespace

TPointStore::TPointStore(TMemoryBudget* budget) : budget_(budget) {}

TPointStore::~TPointStore() { Clear(); }

std::size_t TPointStore::ChunkBytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (sizeof(Chunk) + page - 1) / page * page;
}

// Straight from the system rather than through malloc: once malloc has handed
// back one block this large it raises its mapping threshold and serves the
// next ones from its heap, which keeps their memory after they are freed.
TPointStore::Chunk* TPointStore::MapChunk() {
    void* memory = mmap(nullptr, ChunkBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw EOutOfMemory();
    // Left uninitialised: pages are touched only as points arrive.
    return new (memory) Chunk;
}

void TPointStore::TUnmap::operator()(Chunk* chunk) const noexcept { munmap(chunk, ChunkBytes()); }

void TPointStore::Clear() noexcept {
    if (budget_) budget_->Release(chunks_.size() * ChunkBytes());
    chunks_.clear();
    count_ = 0;
}

void TPointStore::AddChunk() {
    chunks_.reserve(chunks_.size() + 1);
    if (budget_) budget_->Reserve(ChunkBytes());
    try {
        chunks_.push_back(std::unique_ptr<Chunk, TUnmap>(MapChunk()));
    } catch (...) {
        if (budget_) budget_->Release(ChunkBytes());
        throw;
    }
}

TPointStore::Chunk& TPointStore::ChunkForNext() {
    if ((count_ >> kChunkBits) == chunks_.size()) AddChunk();
    return *chunks_[count_ >> kChunkBits];
}

void TPointStore::Reserve(std::size_t count) {
    while (count > (chunks_.size() << kChunkBits) - count_) AddChunk();
}

void TPointStore::Append(double x, double y) {
    Chunk& chunk = ChunkForNext();
    const std::size_t offset = count_ & (kChunkSize - 1);
    chunk.x[offset] = x;
    chunk.y[offset] = y;
    Summarise(chunk, offset, offset + 1);
    ++count_;
}

void TPointStore::Append(std::span<const pidcore::TPoint> points) {
    while (!points.empty()) {
        Chunk& chunk = ChunkForNext();
        const std::size_t offset = count_ & (kChunkSize - 1);
        const std::size_t n = std::min(points.size(), kChunkSize - offset);
        for (std::size_t k = 0; k < n; ++k) {
            chunk.x[offset + k] = points[k].X;
            chunk.y[offset + k] = points[k].Y;
        }
        Summarise(chunk, offset, offset + n);
        count_ += n;
        points = points.subspan(n);
    }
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

// Folds the points [from, to) of a chunk, the newest of their blocks, into
// every summary level.
void TPointStore::Summarise(Chunk& c, std::size_t from, std::size_t to) {
    const struct {
        std::size_t block;
        double* entries;
    } levels[] = {{kBlock1, c.level1}, {kBlock2, c.level2}, {kChunkSize, c.whole}};
    for (const auto& level : levels) {
        for (std::size_t b = from / level.block; b * level.block < to; ++b) {
            const std::size_t start = std::max(from, b * level.block);
            const std::size_t end = std::min(to, (b + 1) * level.block);
            double* e = level.entries + 2 * b;
            TExtremes extremes;
            if (start != b * level.block) extremes = {e[0], e[1]};
            extremes.Take(c.y + start, end - start);
            e[0] = extremes.low;
            e[1] = extremes.high;
        }
    }
}

void TPointStore::ResummariseFrom(std::size_t index) {
    // Up to the last point: a chunk reserved ahead holds nothing to summarise.
    for (std::size_t chunk = index >> kChunkBits; (chunk << kChunkBits) < count_; ++chunk) {
        const std::size_t first = chunk << kChunkBits;
        Summarise(*chunks_[chunk], 0, std::min(count_ - first, kChunkSize));
    }
}

void TPointStore::Prefetch(std::size_t index) const {
    if (index >= count_) return;
    constexpr std::size_t kLine = 64 / sizeof(double);
    const Chunk& c = *chunks_[index >> kChunkBits];
    const std::size_t offset = index & (kChunkSize - 1);
    __builtin_prefetch(&c.x[offset]);
    for (std::size_t k = offset & ~(kBlock1 - 1); k <= offset; k += kLine) __builtin_prefetch(&c.y[k]);
    const std::size_t block = offset / kBlock1;
    for (std::size_t k = 2 * (block & ~(kBlock2 / kBlock1 - 1)); k <= 2 * block; k += kLine)
        __builtin_prefetch(&c.level1[k]);
}

// Climbs from first to ever larger aligned blocks, then back down towards
// last; each run of one level is a tight loop.
std::pair<double, double> TPointStore::MinMaxY(std::size_t first, std::size_t last) const {
    TExtremes e;
    std::size_t i = first;
    while (i < last) {
        const Chunk& c = *chunks_[i >> kChunkBits];
        const std::size_t offset = i & (kChunkSize - 1);
        const std::size_t left = last - i;
        if (offset % kBlock1 != 0 || left < kBlock1) {
            const std::size_t n = std::min(left, kBlock1 - offset % kBlock1);
            e.Take(c.y + offset, n);
            i += n;
        } else if (offset % kBlock2 != 0 || left < kBlock2) {
            const std::size_t n = std::min(left / kBlock1, (kBlock2 - offset % kBlock2) / kBlock1);
            e.TakePairs(c.level1 + 2 * (offset / kBlock1), n);
            i += n * kBlock1;
        } else if (offset != 0 || left < kChunkSize) {
            const std::size_t n = std::min(left / kBlock2, (kChunkSize - offset) / kBlock2);
            e.TakePairs(c.level2 + 2 * (offset / kBlock2), n);
            i += n * kBlock2;
        } else {
            e.TakePairs(c.whole, 1);
            i += kChunkSize;
        }
    }
    if (e.low > e.high) {  // every value NaN
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return {e.low, e.high};
}
