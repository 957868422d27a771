// The points of one series in fixed-size chunks (X and Y as doubles, nothing
// else per point), with a min/max summary of Y kept up to date on append so
// that the extremes of any index range are found without visiting every point.
// Chunks never move, so growing never copies points or needs twice the memory.
// They are mapped from the system and unmapped when cleared, so the memory of
// a long run goes back to the system as soon as the series is emptied.
#pragma once

#include "memory_budget.h"

#include <pidcore/pidcore.h>

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TPointStore {
public:
    static constexpr std::size_t kChunkBits = 16;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kBlock1 = 32;    // points per first-level summary entry
    static constexpr std::size_t kBlock2 = 1024;  // points per second-level summary entry

    // budget may be null (no limit besides the allocator's).
    explicit TPointStore(TMemoryBudget* budget);
    ~TPointStore();
    TPointStore(const TPointStore&) = delete;
    TPointStore& operator=(const TPointStore&) = delete;

    std::size_t Count() const { return count_; }
    double X(std::size_t i) const { return chunks_[i >> kChunkBits]->x[i & (kChunkSize - 1)]; }
    double Y(std::size_t i) const { return chunks_[i >> kChunkBits]->y[i & (kChunkSize - 1)]; }

    // Both may throw (EOutOfMemory, std::bad_alloc) and then change nothing.
    void Append(double x, double y);
    // Appends in order; when memory runs out, keeps those that fit and throws.
    void Append(std::span<const pidcore::TPoint> points);
    // Maps beforehand the chunks that count more points need, so that adding
    // them cannot fail; throws when one cannot be had, keeping those mapped.
    void Reserve(std::size_t count);
    void Insert(std::size_t index, double x, double y);
    void Clear() noexcept;

    // Smallest and largest Y of the points [first, last), NaN ignored; the
    // range must not be empty. Both are NaN when every Y there is NaN.
    std::pair<double, double> MinMaxY(std::size_t first, std::size_t last) const;

    // Asks the processor to start loading what MinMaxY needs to end a range
    // at index, so that the load overlaps other work.
    void Prefetch(std::size_t index) const;

    // Bytes one chunk takes (whole pages), for the memory budget.
    static std::size_t ChunkBytes();

private:
    struct Chunk {
        double x[kChunkSize];
        double y[kChunkSize];
        // Lowest and highest Y of each block, side by side: one cache line
        // serves both.
        double level1[2 * kChunkSize / kBlock1];
        double level2[2 * kChunkSize / kBlock2];
        double whole[2];
    };

    // Unmaps a chunk that MapChunk() mapped.
    struct TUnmap {
        void operator()(Chunk* chunk) const noexcept;
    };

    static Chunk* MapChunk();
    void AddChunk();
    Chunk& ChunkForNext();
    static void Summarise(Chunk& chunk, std::size_t from, std::size_t to);
    void ResummariseFrom(std::size_t index);

    TMemoryBudget* budget_;
    std::vector<std::unique_ptr<Chunk, TUnmap>> chunks_;
    std::size_t count_ = 0;
};
