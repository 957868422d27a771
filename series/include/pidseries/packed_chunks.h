// The full chunks of a point store, packed one after another into a few large
// mappings that grow geometrically. Emptying a store then unmaps a handful of
// mappings instead of one per chunk: each unmapping of backed pages flushes
// every processor's address cache, which costs more than the pages are worth
// (most of all under a hypervisor). Packed chunks never move.
#pragma once

#include <pidseries/coded_chunk.h>

#include <cstddef>
#include <vector>

namespace pidseries {

class TPackedChunks {
public:
    TPackedChunks() = default;
    ~TPackedChunks() { Clear(); }
    TPackedChunks(const TPackedChunks&) = delete;
    TPackedChunks& operator=(const TPackedChunks&) = delete;

    // Copies chunk (its PackedBytes()) after the last one packed and returns
    // the copy. Throws pidtext::EOutOfMemory, changing nothing, when the
    // system gives no mapping for it.
    const TCodedChunk* Add(const TCodedChunk& chunk);
    // Maps beforehand room for chunks of bytes in all, so that adding them
    // cannot fail; throws pidtext::EOutOfMemory when it cannot.
    void Reserve(std::size_t bytes);
    // Forgets chunk, packed here, and every chunk packed after it.
    void DropFrom(const TCodedChunk* chunk) noexcept;
    void Clear() noexcept;

private:
    struct TRegion {
        char* base;
        std::size_t size;
        std::size_t used = 0;
        std::size_t populated = 0;
    };

    // The region that takes the next chunk of bytes, mapped when none has room.
    TRegion& RoomFor(std::size_t bytes);
    void MapRegion(std::size_t least);

    std::vector<TRegion> regions_;
    std::size_t current_ = 0;  // the region chunks are packed into; those after it are empty
};

}  // namespace pidseries
