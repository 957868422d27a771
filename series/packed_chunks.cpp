#include <pidseries/packed_chunks.h>

#include <pidtext/resource_errors.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace pidseries {
namespace {

// The first mapping has room for a chunk or two, for a short run; each next one twice
// the last, up to a size at which a dozen mappings hold a long run, and the
// room a store has mapped ahead of its chunks stays small beside its memory
// budget. Room a chunk could not use at a mapping's end is never backed.
constexpr std::size_t kFirstRegion = std::size_t{2} << 20;
constexpr std::size_t kLargestRegion = std::size_t{16} << 20;

std::size_t WholePages(std::size_t bytes) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void PackedChunks::MapRegion(std::size_t least) {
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

CodedChunk* PackedChunks::Start() {
    const std::size_t most = CodedChunk::MostBytes();
    while (current_ < regions_.size() && regions_[current_].size - regions_[current_].used < most) ++current_;
    if (current_ == regions_.size()) MapRegion(most);
    Region& region = regions_[current_];
    filling_ = true;
    return CodedChunk::StartAt(region.base + region.used,
                               region.populated > region.used ? region.populated - region.used : 0);
}

void PackedChunks::Close(const CodedChunk& chunk) noexcept {
    Region& region = regions_[current_];
    region.populated = std::max(region.populated, region.used + chunk.populatedBytes);
    region.used += chunk.PackedBytes();
    filling_ = false;
}

void PackedChunks::Reserve(std::size_t chunks) {
    if (chunks == 0) return;
    const std::size_t most = CodedChunk::MostBytes();
    // The chunks start in what the current region has left after the one
    // being filled (which may take all its room), then in the regions after
    // it: one of those with room for all of them is enough.
    if (current_ < regions_.size() &&
        regions_[current_].size - regions_[current_].used >= (chunks + (filling_ ? 1 : 0)) * most)
        return;
    for (std::size_t r = current_ + 1; r < regions_.size(); ++r)
        if (regions_[r].size >= chunks * most) return;
    MapRegion(chunks * most);
}

void PackedChunks::Clear() noexcept {
    for (const Region& region : regions_) munmap(region.base, region.size);
    regions_.clear();
    current_ = 0;
    filling_ = false;
}

}  // namespace pidseries
