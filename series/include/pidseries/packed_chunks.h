// The chunks of a point store, one after another in a few large mappings that
// grow geometrically. A chunk is filled in place, after the last full one,
// with room for the most its points can take; once full it keeps only what
// its points took and the next one starts right after it. Chunks never move
// and are never copied. Emptying a store unmaps a handful of mappings instead
// of one per chunk: each unmapping of backed pages flushes every processor's
// address cache, which costs more than the pages are worth (most of all under
// a hypervisor).
#pragma once

#include <pidseries/coded_chunk.h>

#include <cstddef>
#include <vector>

namespace pidseries {

class PackedChunks {
public:
    PackedChunks() = default;
    ~PackedChunks() { Clear(); }
    PackedChunks(const PackedChunks&) = delete;
    PackedChunks& operator=(const PackedChunks&) = delete;

    // An empty chunk to fill after the last one. Throws pidtext::EOutOfMemory,
    // changing nothing, when the system gives no mapping for it. Only one is
    // filled at a time.
    CodedChunk* Start();
    // The chunk being filled is full: it keeps what its points took.
    void Close(const CodedChunk& chunk) noexcept;
    // Maps beforehand room for chunks more chunks to start, so that starting
    // them cannot fail; throws pidtext::EOutOfMemory when it cannot.
    void Reserve(std::size_t chunks);
    void Clear() noexcept;

private:
    struct Region {
        char* base;
        std::size_t size;
        std::size_t used = 0;
        std::size_t populated = 0;  // from the base, backed by pages already
    };

    void MapRegion(std::size_t least);

    std::vector<Region> regions_;
    std::size_t current_ = 0;  // the region chunks go into; those after it are empty
    bool filling_ = false;     // a chunk started and not closed, at the current region's used
};

}  // namespace pidseries
