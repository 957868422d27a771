// One chunk of a point store as it lies in memory: the min/max summaries of
// its Y (three levels, so that the extremes of any range read a few entries of
// each), then its points coded block by block (blockcodec) into a stream of words.
// A chunk is filled where it stays (see PackedChunks), in room for the most
// its points can take, so that filling it never fails; once full it keeps
// only what its stream took. X takes no room while it is the point's index in
// the whole store.
#pragma once

#include <pidseries/block_codec.h>

#include <cstddef>
#include <cstdint>

namespace pidseries {

struct CodedChunk {
    static constexpr std::size_t kBits = 16;
    static constexpr std::size_t kSize = std::size_t{1} << kBits;
    static constexpr std::size_t kSummary1 =
        blockcodec::kPoints;                        // points per first-level summary entry: a coded block
    static constexpr std::size_t kSummary2 = 1024;  // points per second-level summary entry
    static constexpr std::size_t kSummary3 = 8192;  // points per third-level summary entry
    static constexpr std::size_t kBlocks = kSize / blockcodec::kPoints;

    // Lowest and highest Y of each block, side by side: one cache line
    // serves both. The whole chunk's are kept by the store, next to those of
    // the other chunks.
    double summary3[2 * kSize / kSummary3];
    double summary2[2 * kSize / kSummary2];
    double summary1[2 * kSize / kSummary1];
    // Per coded block: where its words start in the stream, the width of its
    // Y and that of its X, whose words follow those of Y.
    std::uint32_t code[kBlocks];
    std::size_t roomBytes;       // MostBytes(), while being filled
    std::size_t populatedBytes;  // from the start, backed by pages already (while being filled)
    std::size_t streamWords;
    std::size_t codedBlocks;
    // The first block whose X is coded: X is the index before it, and
    // throughout while it is kBlocks.
    std::size_t xFrom;

    static std::size_t MostBytes();  // whole pages

    // An empty chunk at memory, which has room for MostBytes() and whose
    // first populated bytes are backed by pages already.
    static CodedChunk* StartAt(void* memory, std::size_t populated) noexcept;
    // The bytes a copy of the chunk takes: the fixed part and the stream so
    // far, in whole cache lines.
    std::size_t PackedBytes() const { return PackedBytesFor(streamWords); }
    static constexpr std::size_t PackedBytesFor(std::size_t words) {
        return (HeadBytes() + words * sizeof(std::uint64_t) + 63) / 64 * 64;
    }

    // Codes the bit patterns of one block of kPoints Y (and X, when
    // explicit) as the next block.
    void AddBlock(const std::uint64_t* y, const std::uint64_t* x);
    bool ExplicitX() const { return xFrom < kBlocks; }
    // X stops being the index from the block being filled on.
    void MakeXExplicit() { xFrom = codedBlocks; }

    // A block's code taken apart: its words and widths.
    static std::size_t Offset(std::uint32_t code) { return code >> 14; }
    static unsigned YWidth(std::uint32_t code) { return code & 127; }
    static unsigned XWidth(std::uint32_t code) { return (code >> 7) & 127; }
    const std::uint64_t* YWords(std::uint32_t code) const { return Stream() + Offset(code); }
    const std::uint64_t* XWords(std::uint32_t code) const { return YWords(code) + blockcodec::Words(YWidth(code)); }

private:
    std::uint64_t* Stream() { return reinterpret_cast<std::uint64_t*>(reinterpret_cast<char*>(this) + HeadBytes()); }
    const std::uint64_t* Stream() const {
        return reinterpret_cast<const std::uint64_t*>(reinterpret_cast<const char*>(this) + HeadBytes());
    }
    // The stream follows the fixed part, from a cache line of its own.
    static constexpr std::size_t HeadBytes();
    // Codes a block at the stream's end; returns its width.
    unsigned Code(const std::uint64_t* values);
    void PopulateTo(std::size_t bytes) noexcept;
};

constexpr std::size_t CodedChunk::HeadBytes() { return (sizeof(CodedChunk) + 63) / 64 * 64; }

}  // namespace pidseries
