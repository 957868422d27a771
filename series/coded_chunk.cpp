#include <pidseries/coded_chunk.h>

#include <pidtext/resource_errors.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <new>

namespace pidseries {
namespace {

std::size_t PageBytes() {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t WholePages(std::size_t bytes) { return (bytes + PageBytes() - 1) / PageBytes() * PageBytes(); }

// Pages are backed ahead of the stream this much at a time: one call instead
// of a fault a page, which costs several times more (most under a hypervisor).
constexpr std::size_t kPopulateBytes = 16 * 1024;

}  // namespace

std::size_t TCodedChunk::MostBytes() {
    return WholePages(HeadBytes() + 2 * kBlocks * blockcodec::kMaxWords * sizeof(std::uint64_t));
}

// Straight from the system rather than through malloc: once malloc has handed
// back one block this large it raises its mapping threshold and serves the
// next ones from its heap, which keeps their memory after they are freed.
TCodedChunk* TCodedChunk::Map() {
    void* memory = mmap(nullptr, MostBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw pidtext::EOutOfMemory();
    // The summary and the stream's first pages are backed at once, the rest
    // of the stream as points arrive.
    auto* chunk = new (memory) TCodedChunk;
    chunk->mappedBytes = MostBytes();
    chunk->populatedBytes = 0;
    chunk->PopulateTo(HeadBytes() + kPopulateBytes);
    chunk->Restart();
    return chunk;
}

void TCodedChunk::Unmap(TCodedChunk* chunk) noexcept { munmap(chunk, chunk->mappedBytes); }

void TCodedChunk::Restart() noexcept {
    streamWords = 0;
    codedBlocks = 0;
    explicitX = false;
}

std::uint32_t TCodedChunk::Code(const std::uint64_t* values) {
    const auto offset = static_cast<std::uint32_t>(streamWords);
    const std::size_t end = HeadBytes() + (streamWords + blockcodec::kMaxWords) * sizeof(std::uint64_t);
    if (end > populatedBytes) PopulateTo(end + kPopulateBytes);
    const unsigned width = blockcodec::Encode(values, Stream() + streamWords);
    streamWords += blockcodec::Words(width);
    return offset * 128 + width;
}

void TCodedChunk::AddBlock(const std::uint64_t* y, const std::uint64_t* x) {
    yCode[codedBlocks] = Code(y);
    xCode[codedBlocks] = explicitX ? Code(x) : kNone;
    ++codedBlocks;
}

void TCodedChunk::MakeXExplicit(std::size_t first) {
    explicitX = true;
    std::uint64_t x[blockcodec::kPoints];
    for (std::size_t b = 0; b < codedBlocks; ++b) {
        for (std::size_t k = 0; k < blockcodec::kPoints; ++k)
            x[k] = std::bit_cast<std::uint64_t>(static_cast<double>(first + b * blockcodec::kPoints + k));
        xCode[b] = Code(x);
    }
}

// Only a hint: pages not populated here are backed when first touched, and
// memory the system cannot give now shows there as it would have anyway.
void TCodedChunk::PopulateTo(std::size_t bytes) noexcept {
    const std::size_t to = std::min(WholePages(bytes), mappedBytes);
    if (to <= populatedBytes) return;
    madvise(reinterpret_cast<char*>(this) + populatedBytes, to - populatedBytes, MADV_POPULATE_WRITE);
    populatedBytes = to;
}

}  // namespace pidseries
