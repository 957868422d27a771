#include <pidseries/packed_chunks.h>

#include <pidtext/resource_errors.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pidseries {
namespace {

// The first mapping is small, for a short run; each next one twice the last,
// up to a size at which a dozen mappings hold a long run, and the room a
// store has mapped ahead of its chunks stays small beside its memory budget.
constexpr std::size_t kFirstRegion = std::size_t{256} << 10;
constexpr std::size_t kLargestRegion = std::size_t{16} << 20;
// Pages are backed ahead of the chunks this much at a time: one call instead
// of a fault a page.
constexpr std::size_t kPopulateBytes = std::size_t{64} << 10;

std::size_t WholePages(std::size_t bytes) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void TPackedChunks::MapRegion(std::size_t least) {
    least = WholePages(least);
    const std::size_t last = regions_.empty() ? 0 : regions_.back().size;
    const std::size_t grown = std::clamp(2 * last, kFirstRegion, kLargestRegion);
    regions_.reserve(regions_.size() + 1);
    // Only as much as is needed when the system refuses the larger size.
    for (const std::size_t size : {std::max(grown, least), least}) {
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) continue;
        regions_.push_back({static_cast<char*>(memory), size});
        return;
    }
    throw pidtext::EOutOfMemory();
}

TPackedChunks::TRegion& TPackedChunks::RoomFor(std::size_t bytes) {
    for (; current_ < regions_.size(); ++current_)
        if (regions_[current_].size - regions_[current_].used >= bytes) return regions_[current_];
    MapRegion(bytes);
    current_ = regions_.size() - 1;
    return regions_.back();
}

const TCodedChunk* TPackedChunks::Add(const TCodedChunk& chunk) {
    const std::size_t bytes = chunk.PackedBytes();
    TRegion& region = RoomFor(bytes);
    char* at = region.base + region.used;
    region.used += bytes;
    // Only a hint, as with the chunk being filled.
    if (region.used > region.populated) {
        const std::size_t to = std::min(WholePages(region.used + kPopulateBytes), region.size);
        madvise(region.base + region.populated, to - region.populated, MADV_POPULATE_WRITE);
        region.populated = to;
    }
    std::memcpy(at, &chunk, bytes);
    return reinterpret_cast<const TCodedChunk*>(at);
}

void TPackedChunks::Reserve(std::size_t bytes) {
    if (current_ < regions_.size() && regions_[current_].size - regions_[current_].used >= bytes) return;
    if (current_ + 1 < regions_.size() && regions_[current_ + 1].size >= bytes) return;
    // Chunks go on in the new region; what the current one has left stays unused.
    MapRegion(bytes);
    current_ = regions_.size() - 1;
}

void TPackedChunks::DropFrom(const TCodedChunk* chunk) noexcept {
    const char* at = reinterpret_cast<const char*>(chunk);
    for (std::size_t r = 0; r < regions_.size(); ++r) {
        TRegion& region = regions_[r];
        if (at < region.base || at >= region.base + region.size) continue;
        region.used = static_cast<std::size_t>(at - region.base);
        for (std::size_t later = r + 1; later < regions_.size(); ++later)
            munmap(regions_[later].base, regions_[later].size);
        regions_.resize(r + 1);
        current_ = r;
        return;
    }
}

void TPackedChunks::Clear() noexcept {
    for (const TRegion& region : regions_) munmap(region.base, region.size);
    regions_.clear();
    current_ = 0;
}

}  // namespace pidseries
