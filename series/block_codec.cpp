#include <pidseries/block_codec.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace pidseries::blockcodec {

namespace {

// Small differences of either sign become small unsigned numbers.
std::uint64_t ZigZag(std::uint64_t v) { return (v << 1) ^ (0 - (v >> 63)); }
std::uint64_t UnZigZag(std::uint64_t z) { return (z >> 1) ^ (0 - (z & 1)); }

}  // namespace

// Wrapping unsigned arithmetic: every pattern, NaN payloads and signs
// included, comes back exactly.
unsigned Encode(const std::uint64_t* values, std::uint64_t* out) {
    // A repeated value, the commonest block (a held setpoint, a settled
    // output), is told apart first, at a fraction of the work.
    std::uint64_t differ = 0;
    for (std::size_t k = 1; k < kPoints; ++k) differ |= values[k] ^ values[0];
    if (differ == 0) {
        out[0] = values[0];
        return kConstant;
    }
    std::uint64_t codes[kPoints - 2];
    std::uint64_t any = 0;
    std::uint64_t delta = values[1] - values[0];
    for (std::size_t k = 2; k < kPoints; ++k) {
        const std::uint64_t next = values[k] - values[k - 1];
        codes[k - 2] = ZigZag(next - delta);
        any |= codes[k - 2];
        delta = next;
    }
    const unsigned width = static_cast<unsigned>(std::bit_width(any));
    if (width >= kRaw || 2 + (std::size_t{width} * (kPoints - 2) + 63) / 64 >= kPoints) {
        std::memcpy(out, values, kPoints * sizeof *values);
        return kRaw;
    }
    out[0] = values[0];
    out[1] = values[1] - values[0];
    if (width == 0) return 0;
    std::uint64_t* word = out + 2;
    std::uint64_t pending = 0;
    unsigned used = 0;
    for (std::uint64_t code : codes) {
        pending |= code << used;
        used += width;
        if (used >= 64) {
            *word++ = pending;
            used -= 64;
            pending = used ? code >> (width - used) : 0;
        }
    }
    if (used) *word = pending;
    return width;
}

void Decode(const std::uint64_t* in, unsigned width, std::uint64_t* values, std::size_t from, std::size_t to) {
    if (from >= to) return;
    if (width == kRaw) {
        std::memcpy(values + from, in + from, (to - from) * sizeof *values);
        return;
    }
    if (width == kConstant) {
        std::fill(values + from, values + to, in[0]);
        return;
    }
    if (from < 2) {
        values[0] = in[0];
        values[1] = in[0] + in[1];
        from = 2;
    }
    // The state at from: the last value and the last difference.
    std::uint64_t value = values[from - 1];
    std::uint64_t delta = value - values[from - 2];
    if (width == 0) {
        for (std::size_t k = from; k < to; ++k) values[k] = value += delta;
        return;
    }
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    const std::uint64_t* words = in + 2;
    std::size_t bit = (from - 2) * width;
    for (std::size_t k = from; k < to; ++k, bit += width) {
        const std::size_t at = bit >> 6;
        const unsigned shift = bit & 63;
        std::uint64_t code = words[at] >> shift;
        if (shift + width > 64) code |= words[at + 1] << (64 - shift);
        delta += UnZigZag(code & mask);
        values[k] = value += delta;
    }
}

}  // namespace pidseries::blockcodec
