#include <pidtext/number_text.h>

#include "shortest_decimal.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

namespace pidtext {
namespace {

constexpr std::string_view kNan = "nan";
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kTenToSixteen = 10'000'000'000'000'000;

// The library's text, for what the fast way leaves to it.
template <class... Format>
char* Library(char* out, char* end, double value, Format... format) {
    const auto [written, error] = std::to_chars(out, end, value, format...);
    if (error != std::errc()) throw std::system_error(std::make_error_code(error), "to_chars");
    return written;
}

// A constant the compiler cannot see through: it would multiply by a splat
// constant with shifts and adds, several instructions where one does.
__m128i Opaque(__m128i constant) {
    asm("" : "+x"(constant));
    return constant;
}

// The sixteen digits of high × 10^8 + low (each below 10^8) as characters,
// the first in the lowest byte: both halves at once, divided by 10^4, the
// quarters by 100 and the pairs by 10 in the lanes of one register (each
// quotient exact for its range, checked by powers_of_ten.py).
__m128i SixteenDigits(std::uint32_t high, std::uint32_t low) {
    const __m128i eights = _mm_set_epi64x(low, high);
    const __m128i upper4 =
        _mm_srli_epi64(_mm_mul_epu32(eights, _mm_set1_epi32(static_cast<int>(0xD1B71759))), 45);  // ⌈2^45 / 10^4⌉
    const __m128i lower4 = _mm_sub_epi32(eights, _mm_mul_epu32(upper4, _mm_set1_epi32(10000)));
    const __m128i fours = _mm_or_si128(upper4, _mm_slli_epi64(lower4, 32));
    const __m128i upper2 = _mm_srli_epi16(_mm_mulhi_epu16(fours, _mm_set1_epi16(5243)), 3);  // ⌈2^19 / 100⌉
    const __m128i lower2 = _mm_sub_epi16(fours, _mm_mullo_epi16(upper2, Opaque(_mm_set1_epi16(100))));
    const __m128i twos = _mm_or_si128(upper2, _mm_slli_epi32(lower2, 16));
    const __m128i tens = _mm_mulhi_epu16(twos, _mm_set1_epi16(6554));  // ⌈2^16 / 10⌉
    const __m128i ones = _mm_sub_epi16(twos, _mm_mullo_epi16(tens, Opaque(_mm_set1_epi16(10))));
    return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
}

void Store(char* out, __m128i digits) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits); }

// "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal of a positive double (bits without the sign) as printf's %f or
// %e would write it with no more digits than it has, whichever is shorter,
// %f on a tie: std::to_chars' choice. Null for the few it leaves to the
// library: powers of two, and whole numbers from 2^53 whose %f form is the
// shorter (%f writes every digit of the binary value, not the decimal's).
char* WriteDecimal(char* out, std::uint64_t bits) {
    const std::uint64_t fraction = bits & kFractionBits;
    const auto biased = static_cast<int>(bits >> 52);
    if (fraction == 0) return nullptr;
    Decimal decimal;
    if (biased != 0) [[likely]] {
        decimal = ShortestDecimal(fraction | (kFractionBits + 1), biased - 1075);
        // 15 to 17 digits: made 17.
        static constexpr std::uint64_t kScale[] = {1, 10, 100};
        const int missing = (decimal.digits < kTenToSixteen) + (decimal.digits < kTenToSixteen / 10);
        decimal.digits *= kScale[missing];
        decimal.exponent -= missing;
    } else {
        decimal = ShortestDecimal(fraction, -1074);
        while (decimal.digits < kTenToSixteen) {
            decimal.digits *= 10;
            --decimal.exponent;
        }
    }
    // The first digit and two halves of eight, both quotients at once.
    const std::uint64_t eights = decimal.digits / 100'000'000;
    const auto first = static_cast<std::uint32_t>(decimal.digits / kTenToSixteen);
    const __m128i sixteen = SixteenDigits(static_cast<std::uint32_t>(eights - first * std::uint64_t{100'000'000}),
                                          static_cast<std::uint32_t>(decimal.digits - eights * 100'000'000));
    const auto zeros = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('0'))));
    const int n = 17 - std::countl_one(zeros);  // significant digits
    const int x = decimal.exponent + 16;        // the value is d.ddd × 10^x
    const char lead = static_cast<char>('0' + first);
    // The %e form is n + 4 characters, 5 from an exponent of 100; a point
    // after the first digit when there are more.
    const int scientific = n + (n > 1) + 4;
    if (x < 0) {
        // 0.000ddd: n + 1 - x characters.
        if (n + 1 - x <= scientific) {
            std::memcpy(out, "0.000000", 8);
            out[1 - x] = lead;
            Store(out + 2 - x, sixteen);
            return out + n + 1 - x;
        }
    } else if (x < n - 1) {
        // d.ddd, the point inside: n + 1 characters, never more than %e.
        out[0] = lead;
        Store(out + 1, sixteen);
        // The digits after the point move one up: from the register's bytes.
        std::uint64_t words[2];
        static_assert(sizeof words == sizeof sixteen);
        std::memcpy(words, &sixteen, sizeof words);
        const auto after = ((static_cast<unsigned __int128>(words[1]) << 64) | words[0]) >> (8 * x);
        out[x + 1] = '.';
        const auto afterLow = static_cast<std::uint64_t>(after), afterHigh = static_cast<std::uint64_t>(after >> 64);
        std::memcpy(out + x + 2, &afterLow, 8);
        std::memcpy(out + x + 10, &afterHigh, 8);
        return out + n + 1;
    } else if (x + 1 <= scientific) {
        // ddd, a whole number: x + 1 characters.
        if (bits >= 0x4340000000000000) return nullptr;  // 2^53
        out[0] = lead;
        Store(out + 1, sixteen);
        return out + x + 1;
    }
    // d.ddde+XX
    out[0] = lead;
    out[1] = '.';
    Store(out + 2, sixteen);
    char* end = out + n + (n > 1);
    end[0] = 'e';
    end[1] = x < 0 ? '-' : '+';
    end += 2;
    int magnitude = x < 0 ? -x : x;
    if (magnitude >= 100) {
        *end++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    std::memcpy(end, kPairs + 2 * magnitude, 2);
    return end + 2;
}

}  // namespace

char* WriteExactText(char* out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // A NaN's sign means nothing to a reader.
    if (std::isnan(value)) return std::copy(kNan.begin(), kNan.end(), out);
    char* const start = out;
    *out = '-';
    out += bits >> 63;
    const std::uint64_t magnitude = bits & ~kSignBit;
    if (magnitude - 1 < 0x7FF0000000000000 - 1) [[likely]] {  // finite and nonzero
        if (char* const end = WriteDecimal(out, magnitude)) return end;
    }
    return Library(start, start + kExactTextRoom, value);
}

std::string ExactText(double value) {
    char buffer[kExactTextRoom];
    return std::string(buffer, WriteExactText(buffer, value));
}

std::string ReadableText(double value) {
    if (std::isnan(value)) return std::string(kNan);
    char buffer[64];  // enough for any double in this form
    return std::string(buffer, Library(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6));
}

}  // namespace pidtext
