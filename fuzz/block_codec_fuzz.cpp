// Fuzzes the block codec: decoding what Encode wrote gives every word back,
// whole or read a part at a time, at every width, in the raw case and for a
// repeated value, and Encode writes no more words than its width says.
//
// Input: byte 0 picks the shape. Its low bit set: the next 512 bytes are the
// 64 words as they are (mostly raw blocks). Otherwise the width w = byte 0 / 2
// % 65: a first value, a first difference and 62 differences of differences
// of at most w bits, so that every width is reached. The last two bytes, when
// there are enough, are two places to split the decoding at.
#include <pidseries/block_codec.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

namespace codec = pidseries::blockcodec;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Word() {
        std::uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w = w << 8 | Byte();
        return w;
    }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::uint64_t UnZigZag(std::uint64_t z) { return (z >> 1) ^ (0 - (z & 1)); }

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Bytes in(data + 1, size - 1);
    std::uint64_t values[codec::kPoints];
    unsigned most = codec::kRaw;  // the widest code the shape can need
    if (data[0] & 1) {
        for (std::uint64_t& v : values) v = in.Word();
    } else {
        const unsigned width = (data[0] / 2) % 65;
        const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
        most = width;
        values[0] = in.Word();
        std::uint64_t delta = in.Word();
        values[1] = values[0] + delta;
        for (std::size_t k = 2; k < codec::kPoints; ++k) {
            delta += UnZigZag(in.Word() & mask);
            values[k] = values[k - 1] + delta;
        }
    }

    // Words past what the width takes must stay untouched.
    constexpr std::uint64_t kUntouched = 0x5A5A5A5A5A5A5A5Aull;
    std::uint64_t coded[codec::kMaxWords + 8];
    for (std::uint64_t& w : coded) w = kUntouched;
    const unsigned width = codec::Encode(values, coded);
    Check(width <= most || width == codec::kRaw || width == codec::kConstant);
    Check(codec::Words(width) <= codec::kMaxWords);
    for (std::size_t k = codec::Words(width); k < std::size(coded); ++k) Check(coded[k] == kUntouched);

    std::uint64_t decoded[codec::kPoints];
    codec::Decode(coded, width, decoded, 0, codec::kPoints);
    Check(std::memcmp(decoded, values, sizeof values) == 0);

    // A reader decodes as far as it looks, given the words before.
    std::size_t a = size >= 3 ? data[size - 2] % (codec::kPoints + 1) : 0;
    std::size_t b = size >= 3 ? data[size - 1] % (codec::kPoints + 1) : codec::kPoints;
    if (a > b) std::swap(a, b);
    std::uint64_t parts[codec::kPoints] = {};
    codec::Decode(coded, width, parts, 0, a);
    codec::Decode(coded, width, parts, a, b);
    codec::Decode(coded, width, parts, b, codec::kPoints);
    Check(std::memcmp(parts, values, sizeof values) == 0);
    return 0;
}
