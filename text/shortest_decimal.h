// The shortest decimal that reads back as a double, by Jeon's "Dragonbox" way
// for a neighbourhood as wide below the double as above it (every finite
// nonzero double but the powers of two): one product of the double with a
// 128-bit power of ten gives the upper bound scaled so that it has 18 or 19
// digits; when a number with three digits fewer is inside the neighbourhood
// it is the one, otherwise the nearest with two digits fewer is, and only a
// value on a bound or near a tie needs a second product. No loop and no division by a variable:
// the number text's hot path.
#pragma once

#include "powers_of_ten.h"

#include <cstdint>

namespace pidtext {

struct Decimal {
    std::uint64_t digits;  // the value is digits × 10^exponent (trailing zeros kept)
    int exponent;
};

namespace shortest {

// floor(e log10 2) and floor(k log2 10) over the exponents met (checked by
// powers_of_ten.py).
inline int FloorLog10Pow2(int e) { return (e * 315653) >> 20; }
inline int FloorLog2Pow10(int k) { return (k * 1741647) >> 19; }

// Of the 192-bit product of x and a 128-bit power: its parity at bit `beta`
// of the upper word and whether everything below that bit is zero, i.e.
// whether the scaled value x × 10^k is odd and whether it is whole.
struct Parity {
    bool odd;
    bool whole;
};
inline Parity ParityOf(std::uint64_t x, const std::uint64_t* power, int beta) {
    const auto low = static_cast<unsigned __int128>(x) * power[1];
    const std::uint64_t high = x * power[0] + static_cast<std::uint64_t>(low >> 64);
    return {((high >> (64 - beta)) & 1) != 0, ((high << beta) | (static_cast<std::uint64_t>(low) >> (64 - beta))) == 0};
}

}  // namespace shortest

// The decimal of significand × 2^exponent, the significand not a power of two
// (a subnormal's may be smaller than 2^52): of all decimals within half a
// unit of the last place (inclusive when the significand is even), one with
// the fewest digits, the nearest of those, a tie going to the even one. The
// digits have 15 to 17 digits for a normal double, fewer for a subnormal.
[[gnu::always_inline]] inline Decimal ShortestDecimal(std::uint64_t significand, int exponent) {
    using namespace shortest;
    constexpr int kKappa = 2;
    const int minusK = FloorLog10Pow2(exponent) - kKappa;
    const std::uint64_t* const power = powers::kTen[-minusK - powers::kMinK];
    const int beta = exponent + FloorLog2Pow10(-minusK);  // 6 to 9
    // The neighbourhood's half width, in units of 10^(-minusK): 100 to 999.
    const auto delta = static_cast<std::uint32_t>(power[0] >> (63 - beta));
    const std::uint64_t twice = significand << 1;
    const bool bounds = (significand & 1) == 0;  // the bounds read back as the double

    // The upper bound, scaled: z (the integer part) and whether it is whole.
    const std::uint64_t upper = (twice | 1) << beta;
    auto product = static_cast<unsigned __int128>(upper) * power[0];
    product += static_cast<std::uint64_t>((static_cast<unsigned __int128>(upper) * power[1]) >> 64);
    const auto z = static_cast<std::uint64_t>(product >> 64);
    const bool zWhole = static_cast<std::uint64_t>(product) == 0;

    // Three digits fewer: the multiple of 1000 at or below z, inside when
    // z's remainder is within the half width below it.
    std::uint64_t digits = z / 1000;
    auto r = static_cast<std::uint32_t>(z - 1000 * digits);
    if (r < delta) {
        if (r != 0 || !zWhole || bounds) return {digits, minusK + kKappa + 1};
        // z is the upper bound itself, which does not read back: one below.
        --digits;
        r = 1000;
    } else if (r == delta) {
        // On the lower bound's integer part: inside when the lower bound's
        // fraction is not below it.
        const Parity lower = ParityOf(twice - 1, power, beta);
        if (lower.odd || (lower.whole && bounds)) return {digits, minusK + kKappa + 1};
    }

    // Two digits fewer: the nearest to the double, from z's distance to the
    // neighbourhood's middle.
    digits *= 10;
    std::uint32_t distance = r - (delta / 2) + 50;
    const bool approximateOdd = ((distance ^ 50) & 1) != 0;
    distance *= 656;  // / 100, checked by powers_of_ten.py
    const bool divisible = (distance & 0xFFFF) < 656;
    digits += distance >> 16;
    if (divisible) {
        // The middle is near a multiple of 100: which side, and a tie.
        const Parity middle = ParityOf(twice, power, beta);
        if (middle.odd != approximateOdd) {
            --digits;
        } else if ((digits & 1) != 0 && middle.whole) {
            --digits;
        }
    }
    return {digits, minusK + kKappa};
}

}  // namespace pidtext
