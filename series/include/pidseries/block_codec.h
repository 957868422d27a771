// Lossless coding of a block of 64-bit words (the bit patterns of doubles) by
// the differences of their differences, as integers: a constant block codes to
// nothing but its value, a ramp to a few bits a point. Each block is
// coded on its own, so any one can be decoded without its neighbours.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pidseries::blockcodec {

constexpr std::size_t kPoints = 64;
// Width of a block kept as it is: coding would not make it smaller.
constexpr unsigned kRaw = 64;
// Width of a block of one value repeated (held setpoints, settled outputs):
// that value is all it keeps.
constexpr unsigned kConstant = 65;
// The most words a coded block takes.
constexpr std::size_t kMaxWords = kPoints;

// Words a block of the given width takes.
constexpr std::size_t Words(unsigned width) {
    if (width == kConstant) return 1;
    return width == kRaw ? kPoints : 2 + (std::size_t{width} * (kPoints - 2) + 63) / 64;
}

// Codes kPoints words into out (room for kMaxWords); returns the width.
unsigned Encode(const std::uint64_t* values, std::uint64_t* out);
// The words [from, to) of those that Encode coded with width, given the
// words before from: a reader decodes only as far as it looks.
void Decode(const std::uint64_t* in, unsigned width, std::uint64_t* values, std::size_t from, std::size_t to);

}  // namespace pidseries::blockcodec
