// The points of one series in fixed-size chunks, coded losslessly a block at a
// time (see CodedChunk), with a min/max summary of Y kept up to date on
// append so that the extremes of any index range are found without visiting
// every point. A chunk is filled where it stays, right after the last full
// one (PackedChunks): growing never copies points or needs twice the memory,
// and appending costs the same per point however many there are. The memory is
// mapped from the system and unmapped when cleared, so that of a long run
// goes back to the system as soon as the series is emptied.
//
// Reading decodes whole blocks into a small cache of the store's own: the
// store is for one thread at a time, readers included.
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/coded_chunk.h>
#include <pidseries/memory_budget.h>
#include <pidseries/packed_chunks.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace pidseries {

class PointStore {
public:
    static constexpr std::size_t kChunkBits = CodedChunk::kBits;
    static constexpr std::size_t kChunkSize = CodedChunk::kSize;
    static constexpr std::size_t kSummary1 = CodedChunk::kSummary1;
    static constexpr std::size_t kSummary2 = CodedChunk::kSummary2;
    static constexpr std::size_t kSummary3 = CodedChunk::kSummary3;

    // Whether the store keeps the summaries MinMaxY reads: a store only read
    // back value by value (a column) need not make them as its blocks fill.
    enum class Summaries : bool { Kept, NotKept };

    // budget may be null (no limit besides the allocator's).
    explicit PointStore(MemoryBudget* budget, Summaries summaries = Summaries::Kept);
    ~PointStore();
    PointStore(const PointStore&) = delete;
    PointStore& operator=(const PointStore&) = delete;

    std::size_t Count() const { return count_; }
    double X(std::size_t i) const {
        if (((i & (kChunkSize - 1)) / kCoded) < chunks_[i >> kChunkBits]->xFrom) return static_cast<double>(i);
        return std::bit_cast<double>(*XBits(i, 1));
    }
    double Y(std::size_t i) const { return std::bit_cast<double>(*YBits(i, 1)); }
    // The Y bit patterns from i to the end of its block (at most 64), for a
    // reader in step order; valid until the next read or change.
    std::span<const std::uint64_t> YRun(std::size_t i) const {
        const std::size_t n = std::min(kCoded - (i & (kCoded - 1)), count_ - i);
        return {YBits(i, n), n};
    }

    // Whether the points' X are the indices first, first + 1, ... (the first
    // bit for bit): such X take no room.
    static bool IsIndexed(std::span<const pidcore::Point> points, std::size_t first);
    // The bit patterns of the points' Y, to out.
    static void CopyYBits(std::span<const pidcore::Point> points, std::uint64_t* out);

    // Appends in order; when memory runs out (pidtext::EOutOfMemory,
    // std::bad_alloc), keeps those that fit and throws.
    void Append(std::span<const pidcore::Point> points);
    // The same for points whose X is their index in the store, given by the
    // bit patterns of their Y alone: whole blocks are coded where they lie.
    void AppendIndexed(std::span<const std::uint64_t> yBits);
    // Takes beforehand what count more points need, so that adding them
    // cannot fail; throws when it cannot, keeping what it took.
    void Reserve(std::size_t count);
    void Clear() noexcept;

    // Smallest and largest Y of the points [first, last), NaN ignored; the
    // range must not be empty. Both are NaN when every Y there is NaN. Only
    // for a store whose extremes are summarised.
    std::pair<double, double> MinMaxY(std::size_t first, std::size_t last) const;

    // Asks the processor to start loading what MinMaxY needs to end a range
    // at index, so that the load overlaps other work.
    void Prefetch(std::size_t index) const;

    // Bytes a chunk takes at most (whole pages): what one being filled holds
    // of the memory budget.
    static std::size_t ChunkBytes() { return CodedChunk::MostBytes(); }
    // Bytes the store holds of the memory budget: ChunkBytes() for the chunk
    // being filled and for each one Reserve took ahead, and the full chunks as
    // packed.
    std::size_t Bytes() const { return bytes_; }

private:
    static constexpr std::size_t kCoded = blockcodec::kPoints;
    static constexpr std::size_t kCacheSlots = 4;

    // One decoded block, as far as it has been read.
    struct CacheSlot {
        std::size_t block = SIZE_MAX;  // index in the store of the block held
        std::size_t decoded = 0;
        std::array<std::uint64_t, kCoded> values;
    };
    using Cache = std::array<CacheSlot, kCacheSlots>;

    // The first index of the block still being filled, held uncoded.
    std::size_t StagedFrom() const { return count_ & ~(kCoded - 1); }
    // The bit patterns of the Y (X) of [i, i + n), which lie in one coded
    // block; valid until the next read.
    const std::uint64_t* YBits(std::size_t i, std::size_t n) const {
        if (i >= StagedFrom()) return stagedY_.data() + (i & (kCoded - 1));
        return BlockBits(yCache_, Axis::Y, i, n);
    }
    const std::uint64_t* XBits(std::size_t i, std::size_t n) const {
        if (i >= StagedFrom()) return stagedX_.data() + (i & (kCoded - 1));
        return BlockBits(xCache_, Axis::X, i, n);
    }
    enum class Axis { X, Y };
    const std::uint64_t* BlockBits(Cache& cache, Axis axis, std::size_t i, std::size_t n) const;

    // Room in both tables for chunks more chunks.
    void GrowTables(std::size_t chunks);
    // The next chunk to fill, with the budget of one being filled (taken
    // now, or ahead by Reserve).
    void StartChunk();
    CodedChunk& ChunkForNext();
    // The chunk being filled is full: it keeps what its points took.
    void Pack() noexcept;
    // The block of the last kCoded points is full: y, its Y bit patterns
    // (staged or where they lie), is coded with the staged X and summarised.
    void CloseBlock(CodedChunk& chunk, const std::uint64_t* y);
    void ForgetDecoded() const noexcept;
    void Summarise(CodedChunk& chunk, const std::uint64_t* y, bool constant);

    MemoryBudget* budget_;
    Summaries summaries_;
    // The last chunk while it is being filled, null once it is full.
    CodedChunk* filling_ = nullptr;
    std::size_t chunksAhead_ = 0;  // chunks whose budget Reserve took ahead
    PackedChunks packed_;
    // Every chunk in order: the full ones, then the one being filled. Both
    // tables grow geometrically, so that growing them costs the same per
    // chunk however many there are.
    std::vector<const CodedChunk*> chunks_;
    // Lowest and highest Y of each full chunk, in one array: a range over
    // thousands of chunks reads them without touching the chunks themselves.
    std::vector<double> chunkExtremes_;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
    alignas(64) std::array<std::uint64_t, kCoded> stagedY_;
    std::array<std::uint64_t, kCoded> stagedX_;
    mutable Cache yCache_;
    mutable Cache xCache_;
};

}  // namespace pidseries
