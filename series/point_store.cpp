#include <pidseries/point_store.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace pidseries {
namespace {

// Extremes start empty (+inf, -inf) and take values with std::min/max, whose
// comparisons are false for NaN: NaN is skipped without a test of its own,
// and the loops stay free of branches.
struct Extremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    // values: bit patterns of doubles.
    void Take(const std::uint64_t* values, std::size_t n) {
        double lo = low, hi = high;
        for (std::size_t k = 0; k < n; ++k) {
            const double v = std::bit_cast<double>(values[k]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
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

PointStore::PointStore(MemoryBudget* budget) : budget_(budget) {}

PointStore::~PointStore() { Clear(); }

void PointStore::DropChunksFrom(std::size_t chunk) noexcept {
    std::size_t freed = 0;
    for (std::size_t c = chunk; c < chunks_.size(); ++c) freed += chunks_[c]->mappedBytes;
    chunks_.resize(chunk);
    chunkExtremes_.resize(std::min(chunkExtremes_.size(), 2 * chunk));
    bytes_ -= freed;
    if (budget_) budget_->Release(freed);
    ForgetDecoded();
}

void PointStore::Clear() noexcept {
    DropChunksFrom(0);
    count_ = 0;
}

void PointStore::ForgetDecoded() const noexcept {
    for (auto& slot : yCache_) slot.block = SIZE_MAX;
    for (auto& slot : xCache_) slot.block = SIZE_MAX;
}

void PointStore::AddChunk() {
    chunks_.reserve(chunks_.size() + 1);
    chunkExtremes_.reserve(2 * (chunks_.size() + 1));  // Summarise then cannot fail
    const std::size_t bytes = ChunkBytes();
    if (budget_) budget_->Reserve(bytes);
    try {
        chunks_.push_back(std::unique_ptr<CodedChunk, Unmap>(CodedChunk::Map()));
    } catch (...) {
        if (budget_) budget_->Release(bytes);
        throw;
    }
    bytes_ += bytes;
}

CodedChunk& PointStore::ChunkForNext() {
    if ((count_ >> kChunkBits) == chunks_.size()) AddChunk();
    return *chunks_[count_ >> kChunkBits];
}

void PointStore::Reserve(std::size_t count) {
    while (count > (chunks_.size() << kChunkBits) - count_) AddChunk();
}

// A full block is coded; a full chunk gives back what its points did not need.
void PointStore::CloseBlock(CodedChunk& chunk) {
    chunk.AddBlock(stagedY_.data(), stagedX_.data());
    if ((count_ & (kChunkSize - 1)) != 0) return;
    const std::size_t given = chunk.Shrink();
    bytes_ -= given;
    if (budget_) budget_->Release(given);
}

void PointStore::Append(std::span<const pidcore::Point> points) {
    while (!points.empty()) {
        CodedChunk& chunk = ChunkForNext();
        const std::size_t at = count_ & (kCoded - 1);
        const std::size_t n = std::min(points.size(), kCoded - at);
        // X is implicit while it is the index, bit for bit.
        bool indexX = true;
        for (std::size_t k = 0; k < n; ++k) {
            stagedX_[at + k] = std::bit_cast<std::uint64_t>(points[k].X);
            stagedY_[at + k] = std::bit_cast<std::uint64_t>(points[k].Y);
            indexX &= stagedX_[at + k] == std::bit_cast<std::uint64_t>(static_cast<double>(count_ + k));
        }
        if (!indexX && !chunk.explicitX) chunk.MakeXExplicit(count_ & ~(kChunkSize - 1));
        const std::size_t before = count_;
        count_ += n;
        for (std::size_t end = (before / kSummary1 + 1) * kSummary1; end <= count_; end += kSummary1)
            Summarise(chunk, (end - kSummary1) & (kChunkSize - 1));
        if (at + n == kCoded) CloseBlock(chunk);
        points = points.subspan(n);
    }
}

// Summarises the kSummary1 points of a chunk that start at offset, just
// filled, and the larger spans they complete. A range reads only whole
// entries of the summary, so points still filling one need none.
void PointStore::Summarise(CodedChunk& c, std::size_t offset) {
    Extremes e;
    e.Take(stagedY_.data() + (offset & (kCoded - 1)), kSummary1);
    c.summary1[2 * (offset / kSummary1)] = e.low;
    c.summary1[2 * (offset / kSummary1) + 1] = e.high;
    const std::size_t end = offset + kSummary1;
    if (end % kSummary2 != 0) return;
    e = {};
    e.TakePairs(c.summary1 + 2 * ((end - kSummary2) / kSummary1), kSummary2 / kSummary1);
    c.summary2[2 * ((end - kSummary2) / kSummary2)] = e.low;
    c.summary2[2 * ((end - kSummary2) / kSummary2) + 1] = e.high;
    if (end != kChunkSize) return;
    e = {};
    e.TakePairs(c.summary2, kChunkSize / kSummary2);
    chunkExtremes_.push_back(e.low);
    chunkExtremes_.push_back(e.high);
}

// A block found in its slot costs one comparison, and is decoded only as far
// as it is read; blocks in neighbouring slots stay, so the two ends of a
// column do not evict each other.
const std::uint64_t* PointStore::BlockBits(Cache& cache,
                                      const std::uint32_t (CodedChunk::*codes)[CodedChunk::kBlocks],
                                      std::size_t i, std::size_t n) const {
    const std::size_t block = i / kCoded;
    const CodedChunk& chunk = *chunks_[i >> kChunkBits];
    const std::uint32_t code = (chunk.*codes)[block & (CodedChunk::kBlocks - 1)];
    const std::size_t at = i & (kCoded - 1);
    if (CodedChunk::Width(code) == blockcodec::kRaw) return chunk.Words(code) + at;  // read in place
    CacheSlot& slot = cache[block % kCacheSlots];
    if (slot.block != block) {
        slot.block = block;
        slot.decoded = 0;
    }
    if (slot.decoded < at + n) {
        blockcodec::Decode(chunk.Words(code), CodedChunk::Width(code), slot.values.data(), slot.decoded, at + n);
        slot.decoded = at + n;
    }
    return slot.values.data() + at;
}

void PointStore::Prefetch(std::size_t index) const {
    if (index >= count_) return;
    constexpr std::size_t kLine = 64 / sizeof(double);
    const CodedChunk& c = *chunks_[index >> kChunkBits];
    const std::size_t offset = index & (kChunkSize - 1);
    if (index < StagedFrom()) __builtin_prefetch(&c.yCode[offset / kCoded]);
    const std::size_t entry = offset / kSummary1;
    for (std::size_t k = 2 * (entry & ~(kSummary2 / kSummary1 - 1)); k <= 2 * entry; k += kLine)
        __builtin_prefetch(&c.summary1[k]);
}

// Climbs from first to ever larger aligned spans, then back down towards
// last; the entries of each size are read in a tight loop.
std::pair<double, double> PointStore::MinMaxY(std::size_t first, std::size_t last) const {
    Extremes e;
    std::size_t i = first;
    while (i < last) {
        const CodedChunk& c = *chunks_[i >> kChunkBits];
        const std::size_t offset = i & (kChunkSize - 1);
        const std::size_t left = last - i;
        if (offset % kSummary1 != 0 || left < kSummary1) {
            const std::size_t n = std::min(left, kSummary1 - offset % kSummary1);
            e.Take(YBits(i, n), n);
            i += n;
        } else if (offset % kSummary2 != 0 || left < kSummary2) {
            const std::size_t n = std::min(left / kSummary1, (kSummary2 - offset % kSummary2) / kSummary1);
            e.TakePairs(c.summary1 + 2 * (offset / kSummary1), n);
            i += n * kSummary1;
        } else if (offset != 0 || left < kChunkSize) {
            const std::size_t n = std::min(left / kSummary2, (kChunkSize - offset) / kSummary2);
            e.TakePairs(c.summary2 + 2 * (offset / kSummary2), n);
            i += n * kSummary2;
        } else {
            const std::size_t n = left / kChunkSize;
            e.TakePairs(chunkExtremes_.data() + 2 * (i >> kChunkBits), n);
            i += n * kChunkSize;
        }
    }
    if (e.low > e.high) {  // every value NaN
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    return {e.low, e.high};
}

}  // namespace pidseries
