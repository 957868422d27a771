#include <pidseries/point_store.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pidseries {
namespace {

// Extremes start empty (+inf, -inf) and take values with std::min/max, whose
// comparisons are false for NaN: NaN is skipped without a test of its own,
// and the loops stay free of branches. Of equal values the first is kept,
// which only tells apart the zeros of either sign.
struct Extremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    // values: bit patterns of doubles, in order.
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
    // The same for a whole block, in four interleaved lanes that run side by
    // side. Lanes keep the first of equal values within themselves but not
    // among each other, so a zero that comes out is looked for again in order.
    void TakeBlock(const std::uint64_t* values) {
        double lo0 = low, lo1 = low, lo2 = low, lo3 = low;
        double hi0 = high, hi1 = high, hi2 = high, hi3 = high;
        for (std::size_t k = 0; k < blockcodec::kPoints; k += 4) {
            const double v0 = std::bit_cast<double>(values[k]), v1 = std::bit_cast<double>(values[k + 1]);
            const double v2 = std::bit_cast<double>(values[k + 2]), v3 = std::bit_cast<double>(values[k + 3]);
            lo0 = std::min(lo0, v0);
            lo1 = std::min(lo1, v1);
            lo2 = std::min(lo2, v2);
            lo3 = std::min(lo3, v3);
            hi0 = std::max(hi0, v0);
            hi1 = std::max(hi1, v1);
            hi2 = std::max(hi2, v2);
            hi3 = std::max(hi3, v3);
        }
        const double lo = std::min(std::min(lo0, lo1), std::min(lo2, lo3));
        const double hi = std::max(std::max(hi0, hi1), std::max(hi2, hi3));
        if (lo == 0 || hi == 0) {
            Take(values, blockcodec::kPoints);
            return;
        }
        low = lo;
        high = hi;
    }
    // pairs: n (lowest, highest) pairs, in order.
    void TakePairsInOrder(const double* pairs, std::size_t n) {
        double lo = low, hi = high;
        for (std::size_t k = 0; k < n; ++k) {
            lo = std::min(lo, pairs[2 * k]);
            hi = std::max(hi, pairs[2 * k + 1]);
        }
        low = lo;
        high = hi;
    }
    // The same in four lanes side by side, as TakeBlock.
    void TakePairs(const double* pairs, std::size_t n) {
        if (n < 8) {
            TakePairsInOrder(pairs, n);
            return;
        }
        double lo[4] = {low, low, low, low}, hi[4] = {high, high, high, high};
        std::size_t k = 0;
        for (; k + 4 <= n; k += 4) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                lo[lane] = std::min(lo[lane], pairs[2 * (k + lane)]);
                hi[lane] = std::max(hi[lane], pairs[2 * (k + lane) + 1]);
            }
        }
        for (; k < n; ++k) {
            lo[0] = std::min(lo[0], pairs[2 * k]);
            hi[0] = std::max(hi[0], pairs[2 * k + 1]);
        }
        const double l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
        const double h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
        if (l == 0 || h == 0) {
            TakePairsInOrder(pairs, n);
            return;
        }
        low = l;
        high = h;
    }
};

}  // namespace

PointStore::PointStore(MemoryBudget* budget, Summaries summaries) : budget_(budget), summaries_(summaries) {}

PointStore::~PointStore() { Clear(); }

void PointStore::Clear() noexcept {
    packed_.Clear();
    filling_ = nullptr;
    chunks_.clear();
    chunkExtremes_.clear();
    if (budget_) budget_->Release(bytes_);
    bytes_ = 0;
    count_ = 0;
    chunksAhead_ = 0;
    ForgetDecoded();
}

void PointStore::ForgetDecoded() const noexcept {
    for (auto& slot : yCache_) slot.block = SIZE_MAX;
    for (auto& slot : xCache_) slot.block = SIZE_MAX;
}

void PointStore::GrowTables(std::size_t chunks) {
    const std::size_t need = chunks_.size() + chunks;
    if (need > chunks_.capacity()) chunks_.reserve(std::max(need, 2 * chunks_.capacity()));
    if (2 * need > chunkExtremes_.capacity()) chunkExtremes_.reserve(std::max(2 * need, 2 * chunkExtremes_.capacity()));
}

void PointStore::Pack() noexcept {
    packed_.Close(*filling_);
    const std::size_t given = ChunkBytes() - filling_->PackedBytes();
    bytes_ -= given;
    if (budget_) budget_->Release(given);
    filling_ = nullptr;
}

// Room in the tables first (Summarise then cannot fail), then the budget, then
// the room for the chunk: a failure undoes what came before it.
void PointStore::StartChunk() {
    GrowTables(1);
    const bool ahead = chunksAhead_ > 0;
    if (ahead) {
        --chunksAhead_;
    } else {
        if (budget_) budget_->Reserve(ChunkBytes());
        bytes_ += ChunkBytes();
    }
    try {
        filling_ = packed_.Start();
    } catch (...) {
        if (ahead) {
            ++chunksAhead_;
        } else {
            bytes_ -= ChunkBytes();
            if (budget_) budget_->Release(ChunkBytes());
        }
        throw;
    }
    chunks_.push_back(filling_);
}

CodedChunk& PointStore::ChunkForNext() {
    if ((count_ >> kChunkBits) == chunks_.size()) StartChunk();
    return *filling_;
}

void PointStore::Reserve(std::size_t count) {
    if (count == 0) return;
    const std::size_t end = count_ + count;
    const std::size_t chunks = (end + kChunkSize - 1) >> kChunkBits;
    const std::size_t more = chunks > chunks_.size() ? chunks - chunks_.size() : 0;
    GrowTables(more);
    packed_.Reserve(more);
    while (chunksAhead_ < more) {
        if (budget_) budget_->Reserve(ChunkBytes());
        bytes_ += ChunkBytes();
        ++chunksAhead_;
    }
}

// A full block is coded and summarised; a full chunk is packed, so that it
// holds only what its points took.
void PointStore::CloseBlock(CodedChunk& chunk, const std::uint64_t* y) {
    chunk.AddBlock(y, stagedX_.data());
    if (summaries_ == Summaries::Kept)
        Summarise(chunk, y, CodedChunk::YWidth(chunk.code[chunk.codedBlocks - 1]) == blockcodec::kConstant);
    if ((count_ & (kChunkSize - 1)) == 0) Pack();
}

// The first as the count, bit for bit, each next one more (exact, far below
// 2^53). Past the first the indices are positive, so equal values are equal
// bit patterns. Eight points at a time where the processor can: the run's
// thread checks every slice it hands.
bool PointStore::IsIndexed(std::span<const pidcore::Point> points, std::size_t first) {
    const std::size_t n = points.size();
    if (n == 0) return true;
    if (std::bit_cast<std::uint64_t>(points[0].X) != std::bit_cast<std::uint64_t>(static_cast<double>(first)))
        return false;
    std::size_t k = 1;
#if defined(__SSE2__)
    // Four pairs of indices counted on side by side: one running count would
    // wait for each addition before the next.
    const auto pair = [&](std::size_t at) {
        return _mm_set_pd(static_cast<double>(first + at + 1), static_cast<double>(first + at));
    };
    __m128d expected0 = pair(1), expected1 = pair(3), expected2 = pair(5), expected3 = pair(7);
    const auto xs = [&](std::size_t at) {
        return _mm_unpacklo_pd(_mm_loadu_pd(&points[at].X), _mm_loadu_pd(&points[at + 1].X));
    };
    const __m128d eight = _mm_set1_pd(8.0);
    __m128d equal = _mm_cmpeq_pd(expected0, expected0);
    for (; k + 8 <= n; k += 8) {
        const __m128d e0 = _mm_cmpeq_pd(xs(k), expected0), e1 = _mm_cmpeq_pd(xs(k + 2), expected1);
        const __m128d e2 = _mm_cmpeq_pd(xs(k + 4), expected2), e3 = _mm_cmpeq_pd(xs(k + 6), expected3);
        equal = _mm_and_pd(equal, _mm_and_pd(_mm_and_pd(e0, e1), _mm_and_pd(e2, e3)));
        expected0 = _mm_add_pd(expected0, eight);
        expected1 = _mm_add_pd(expected1, eight);
        expected2 = _mm_add_pd(expected2, eight);
        expected3 = _mm_add_pd(expected3, eight);
    }
    if (_mm_movemask_pd(equal) != 3) return false;
#endif
    for (; k < n; ++k)
        if (points[k].X != static_cast<double>(first + k)) return false;
    return true;
}

void PointStore::CopyYBits(std::span<const pidcore::Point> points, std::uint64_t* out) {
    const std::size_t n = points.size();
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= n; k += 2) {
        const __m128d y = _mm_unpackhi_pd(_mm_loadu_pd(&points[k].X), _mm_loadu_pd(&points[k + 1].X));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_castpd_si128(y));
    }
#endif
    for (; k < n; ++k) out[k] = std::bit_cast<std::uint64_t>(points[k].Y);
}

void PointStore::Append(std::span<const pidcore::Point> points) {
    // Looked at once for the whole slice, where a run's X is its index: the
    // blocks of a slice of a few hundred points then need no look each.
    const bool indexed = IsIndexed(points, count_);
    while (!points.empty()) {
        CodedChunk& chunk = ChunkForNext();
        const std::size_t at = count_ & (kCoded - 1);
        const std::size_t n = std::min(points.size(), kCoded - at);
        const pidcore::Point* p = points.data();
        CopyYBits(points.first(n), stagedY_.data() + at);
        // Only explicit X is staged.
        const bool indexX = !chunk.ExplicitX() && (indexed || IsIndexed(points.first(n), count_));
        if (!indexX) {
            if (!chunk.ExplicitX()) {
                for (std::size_t k = 0; k < at; ++k)
                    stagedX_[k] = std::bit_cast<std::uint64_t>(static_cast<double>(StagedFrom() + k));
                chunk.MakeXExplicit();
            }
            for (std::size_t k = 0; k < n; ++k) stagedX_[at + k] = std::bit_cast<std::uint64_t>(p[k].X);
        }
        count_ += n;
        if (at + n == kCoded) CloseBlock(chunk, stagedY_.data());
        points = points.subspan(n);
    }
}

void PointStore::AppendIndexed(std::span<const std::uint64_t> yBits) {
    while (!yBits.empty()) {
        CodedChunk& chunk = ChunkForNext();
        const std::size_t at = count_ & (kCoded - 1);
        const std::size_t n = std::min(yBits.size(), kCoded - at);
        if (n == kCoded && !chunk.ExplicitX()) {
            count_ += n;
            CloseBlock(chunk, yBits.data());
        } else {
            std::copy_n(yBits.data(), n, stagedY_.data() + at);
            // A chunk that codes its X codes the index too.
            if (chunk.ExplicitX())
                for (std::size_t k = 0; k < n; ++k)
                    stagedX_[at + k] = std::bit_cast<std::uint64_t>(static_cast<double>(count_ + k));
            count_ += n;
            if (at + n == kCoded) CloseBlock(chunk, stagedY_.data());
        }
        yBits = yBits.subspan(n);
    }
}

// Summarises the block just filled, whose Y are y (constant: one value
// repeated), and the larger blocks it completes. A range reads only whole
// blocks of the summary, so blocks still filling need no entry.
void PointStore::Summarise(CodedChunk& c, const std::uint64_t* y, bool constant) {
    const std::size_t offset = (count_ - kCoded) & (kChunkSize - 1);
    Extremes e;
    if (constant)
        e.Take(y, 1);
    else
        e.TakeBlock(y);
    c.summary1[2 * (offset / kSummary1)] = e.low;
    c.summary1[2 * (offset / kSummary1) + 1] = e.high;
    const std::size_t end = offset + kSummary1;
    if (end % kSummary2 != 0) return;
    e = {};
    e.TakePairs(c.summary1 + 2 * ((end - kSummary2) / kSummary1), kSummary2 / kSummary1);
    c.summary2[2 * ((end - kSummary2) / kSummary2)] = e.low;
    c.summary2[2 * ((end - kSummary2) / kSummary2) + 1] = e.high;
    if (end % kSummary3 != 0) return;
    e = {};
    e.TakePairs(c.summary2 + 2 * ((end - kSummary3) / kSummary2), kSummary3 / kSummary2);
    c.summary3[2 * ((end - kSummary3) / kSummary3)] = e.low;
    c.summary3[2 * ((end - kSummary3) / kSummary3) + 1] = e.high;
    if (end != kChunkSize) return;
    e = {};
    e.TakePairs(c.summary3, kChunkSize / kSummary3);
    chunkExtremes_.push_back(e.low);
    chunkExtremes_.push_back(e.high);
}

// A block found in its slot costs one comparison, and is decoded from the
// first value read to its end; blocks in neighbouring slots stay, so the two
// ends of a column do not evict each other.
const std::uint64_t* PointStore::BlockBits(Cache& cache, Axis axis, std::size_t i, std::size_t n) const {
    const std::size_t block = i / kCoded;
    const CodedChunk& chunk = *chunks_[i >> kChunkBits];
    const std::uint32_t code = chunk.code[block & (CodedChunk::kBlocks - 1)];
    const unsigned width = axis == Axis::Y ? CodedChunk::YWidth(code) : CodedChunk::XWidth(code);
    const std::uint64_t* words = axis == Axis::Y ? chunk.YWords(code) : chunk.XWords(code);
    const std::size_t at = i & (kCoded - 1);
    if (width == blockcodec::kRaw) return words + at;  // read in place
    CacheSlot& slot = cache[block % kCacheSlots];
    if (slot.block != block) {
        slot.block = block;
        slot.decoded = 0;
    }
    // To the block's end at once: a read in step order then finds the next
    // values decoded, and a decoding's start is paid once a block.
    if (slot.decoded < at + n) {
        blockcodec::Decode(words, width, slot.values.data(), slot.decoded, kCoded);
        slot.decoded = kCoded;
    }
    return slot.values.data() + at;
}

void PointStore::Prefetch(std::size_t index) const {
    if (index >= count_) return;
    constexpr std::size_t kLine = 64 / sizeof(double);
    const CodedChunk& c = *chunks_[index >> kChunkBits];
    const std::size_t offset = index & (kChunkSize - 1);
    if (index < StagedFrom()) __builtin_prefetch(&c.code[offset / kCoded]);
    // Coming down to index, a range reads entries of each level from the
    // level above's boundary on.
    const std::size_t block = offset / kSummary1;
    for (std::size_t k = 2 * (block & ~(kSummary2 / kSummary1 - 1)); k <= 2 * block; k += kLine)
        __builtin_prefetch(&c.summary1[k]);
    const std::size_t entry2 = offset / kSummary2;
    for (std::size_t k = 2 * (entry2 & ~(kSummary3 / kSummary2 - 1)); k <= 2 * entry2; k += kLine)
        __builtin_prefetch(&c.summary2[k]);
    for (std::size_t k = 0; k <= 2 * (offset / kSummary3); k += kLine) __builtin_prefetch(&c.summary3[k]);
}

// Climbs from first to ever larger aligned blocks, then back down towards
// last; each run of one level is a tight loop.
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
        } else if (offset % kSummary3 != 0 || left < kSummary3) {
            const std::size_t n = std::min(left / kSummary2, (kSummary3 - offset % kSummary3) / kSummary2);
            e.TakePairs(c.summary2 + 2 * (offset / kSummary2), n);
            i += n * kSummary2;
        } else if (offset != 0 || left < kChunkSize) {
            const std::size_t n = std::min(left / kSummary3, (kChunkSize - offset) / kSummary3);
            e.TakePairs(c.summary3 + 2 * (offset / kSummary3), n);
            i += n * kSummary3;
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
