// Giulietti's "Schubfach" way: the double's neighbourhood that reads back as
// it is scaled by a power of ten (from a table of 126-bit approximations) so
// that it is between 1 and 10 units wide; then a multiple of ten inside it is
// the one decimal with fewer digits, and otherwise the whole number nearest to
// the double is. Three products of 64 by 128 bits, no loop, no division by a
// variable: several times faster than std::to_chars, which the tests compare
// it with.
#include "shortest_decimal.h"

#include "powers_of_ten.h"

namespace pidtext {
namespace {

constexpr int kMinQ = -1074;  // of the subnormals
constexpr int kPrecision = 53;
constexpr std::uint64_t kMinC = std::uint64_t{1} << (kPrecision - 1);
constexpr std::uint64_t kFractionMask = kMinC - 1;
constexpr std::uint64_t kLow63 = (std::uint64_t{1} << 63) - 1;

// floor(q log10 2), floor(log10(3/4 2^q)) and floor(e log2 10) for the
// exponents met here (checked by powers_of_ten.py).
int FloorLog10Pow2(int q) { return static_cast<int>((q * std::int64_t{661971961083}) >> 41); }
int FloorLog10ThreeQuartersPow2(int q) {
    return static_cast<int>((q * std::int64_t{661971961083} - std::int64_t{274743187321}) >> 41);
}
int FloorLog2Pow10(int e) { return static_cast<int>((e * std::int64_t{913124641741}) >> 38); }

std::uint64_t HighProduct(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
}

// g cp / 2^127 for g = g1 2^63 + g0, rounded to odd: the last bit is set when
// anything was cut off, so that comparisons with whole numbers stay exact.
std::uint64_t RoundToOdd(std::uint64_t g1, std::uint64_t g0, std::uint64_t cp) {
    const std::uint64_t x1 = HighProduct(g0, cp);
    const std::uint64_t y0 = g1 * cp;
    const std::uint64_t y1 = HighProduct(g1, cp);
    const std::uint64_t z = (y0 >> 1) + x1;
    return (y1 + (z >> 63)) | (((z & kLow63) + kLow63) >> 63);
}

Decimal Trimmed(std::uint64_t digits, int exponent) {
    while (digits % 100 == 0) {
        digits /= 100;
        exponent += 2;
    }
    if (digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    return {digits, exponent};
}

// The decimal of c 2^q. Quantities with a b are 4 times theirs, so that the
// neighbourhood's bounds (halfway to the next doubles) are whole.
Decimal OfBinary(int q, std::uint64_t c) {
    const std::uint64_t out = c & 1;  // an odd c's bounds read as its neighbours
    const std::uint64_t cb = c << 2;
    const std::uint64_t cbr = cb + 2;
    std::uint64_t cbl;
    int k;
    if (c != kMinC || q == kMinQ) {
        cbl = cb - 2;
        k = FloorLog10Pow2(q);
    } else {
        // A power of two: the double below is half as far as the one above.
        cbl = cb - 1;
        k = FloorLog10ThreeQuartersPow2(q);
    }
    const int h = q + FloorLog2Pow10(-k) + 2;
    const std::uint64_t* const g = powers::kG[k - powers::kMinK];
    const std::uint64_t vb = RoundToOdd(g[0], g[1], cb << h);
    const std::uint64_t vbl = RoundToOdd(g[0], g[1], cbl << h);
    const std::uint64_t vbr = RoundToOdd(g[0], g[1], cbr << h);

    // In units of 10^k the neighbourhood is at least 1 and less than 10 wide:
    // it holds one multiple of ten at most.
    const std::uint64_t s = vb >> 2;
    const std::uint64_t sp10 = s / 10 * 10;
    const std::uint64_t tp10 = sp10 + 10;
    const bool upin = vbl + out <= sp10 << 2;
    const bool wpin = (tp10 << 2) + out <= vbr;
    if (upin != wpin) return Trimmed(upin ? sp10 : tp10, k);

    // Otherwise s or s + 1, whichever is inside, or the nearer if both are.
    const std::uint64_t t = s + 1;
    const bool uin = vbl + out <= s << 2;
    const bool win = (t << 2) + out <= vbr;
    if (uin != win) return Trimmed(uin ? s : t, k);
    const auto cmp = static_cast<std::int64_t>(vb - ((s + t) << 1));
    return Trimmed(cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k);
}

}  // namespace

Decimal ShortestDecimal(std::uint64_t bits) {
    const std::uint64_t fraction = bits & kFractionMask;
    const int biased = static_cast<int>((bits >> (kPrecision - 1)) & 0x7ff);
    if (biased == 0) return OfBinary(kMinQ, fraction);
    const int mq = -kMinQ + 1 - biased;
    const std::uint64_t c = kMinC | fraction;
    // A whole number below 2^53 is its own shortest decimal.
    if (0 < mq && mq < kPrecision) {
        const std::uint64_t whole = c >> mq;
        if (whole << mq == c) return Trimmed(whole, 0);
    }
    return OfBinary(-mq, c);
}

}  // namespace pidtext
