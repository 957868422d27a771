// The decimal that a double is written as: of all the decimals that read back
// as it (rounding to nearest, ties to even), those with the fewest significant
// digits, and of these the nearest to it, a tie going to the even last digit.
#pragma once

#include <cstdint>

namespace pidtext {

struct Decimal {
    std::uint64_t digits;  // no trailing zeros
    int exponent;          // the value is digits × 10^exponent
};

// The decimal of a finite nonzero double, given by its bits; the sign is not
// looked at.
Decimal ShortestDecimal(std::uint64_t bits);

}  // namespace pidtext
