#include <pidseries/coded_chunk.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
constexpr std::size_t kPopulateBytes = 64 * 1024;

// Backs the pages of [chunk + populated, chunk + bytes) and returns how far
// from chunk pages are backed now. The chunk starts anywhere in a page; what
// is backed ends at a page's end. Only a hint: pages not populated here are
// backed when first touched, and memory the system cannot give now shows
// there as it would have anyway.
std::size_t Populate(char* chunk, std::size_t populated, std::size_t bytes) noexcept {
    if (bytes <= populated) return populated;
    const auto start = reinterpret_cast<std::uintptr_t>(chunk);
    const std::uintptr_t from = (start + populated) / PageBytes() * PageBytes();
    const std::uintptr_t to = WholePages(start + bytes);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    return to - start;
}

}  // namespace

std::size_t CodedChunk::MostBytes() {
    return WholePages(HeadBytes() + 2 * kBlocks * blockcodec::kMaxWords * sizeof(std::uint64_t));
}

CodedChunk* CodedChunk::StartAt(void* memory, std::size_t populated) noexcept {
    // The summary and the stream's first pages are backed at once, before
    // anything is written there, the rest of the stream as points arrive.
    populated = Populate(static_cast<char*>(memory), populated, HeadBytes() + kPopulateBytes);
    auto* chunk = new (memory) CodedChunk;
    chunk->roomBytes = MostBytes();
    chunk->populatedBytes = populated;
    chunk->streamWords = 0;
    chunk->codedBlocks = 0;
    chunk->xFrom = kBlocks;
    return chunk;
}

unsigned CodedChunk::Code(const std::uint64_t* values) {
    const std::size_t end = HeadBytes() + (streamWords + blockcodec::kMaxWords) * sizeof(std::uint64_t);
    if (end > populatedBytes) PopulateTo(end + kPopulateBytes);
    const unsigned width = blockcodec::Encode(values, Stream() + streamWords);
    streamWords += blockcodec::Words(width);
    return width;
}

void CodedChunk::AddBlock(const std::uint64_t* y, const std::uint64_t* x) {
    // The widest stream (every block raw, X too) still fits the offset's bits.
    static_assert((2 * kBlocks * blockcodec::kMaxWords) << 14 <= std::uint64_t{1} << 32);
    const auto offset = static_cast<std::uint32_t>(streamWords);
    const unsigned yWidth = Code(y);
    const unsigned xWidth = codedBlocks >= xFrom ? Code(x) : 0;
    code[codedBlocks] = offset << 14 | xWidth << 7 | yWidth;
    ++codedBlocks;
}

void CodedChunk::PopulateTo(std::size_t bytes) noexcept {
    populatedBytes = Populate(reinterpret_cast<char*>(this), populatedBytes, std::min(bytes, roomBytes));
}

}  // namespace pidseries
