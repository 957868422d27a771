#include <pidseries/coded_column.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace pidseries {

bool CodedColumn::Reserve(std::size_t count) {
    try {
        points_.Reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // the points then say "Out of memory" as they arrive
    }
}

std::size_t CodedColumn::MostBytesFor(std::size_t count) {
    if (count == 0) return 0;
    const std::size_t full = (count - 1) / PointStore::kChunkSize;
    return full * CodedChunk::PackedBytesFor(CodedChunk::kBlocks * blockcodec::kMaxWords) + PointStore::ChunkBytes();
}

void CodedColumn::ReadY(std::size_t first, std::size_t count, double* out) const {
    while (count > 0) {
        if (first - runFirst_ >= run_.size()) {
            run_ = points_.YRun(first);
            runFirst_ = first;
        }
        const std::size_t n = std::min(count, run_.size() - (first - runFirst_));
        static_assert(sizeof(double) == sizeof(std::uint64_t));
        std::memcpy(out, run_.data() + (first - runFirst_), n * sizeof(double));
        first += n;
        out += n;
        count -= n;
    }
}

}  // namespace pidseries
