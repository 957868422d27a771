#include <pidtext/number_text.h>

#include "shortest_decimal.h"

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

// "00" to "99": two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int DigitCount(std::uint64_t n) {
    static constexpr std::uint64_t kPowers[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000,
                                         10000000000000000000u};
    // log10 from log2, one too small at most.
    const int guess = ((std::bit_width(n) - 1) * 1233) >> 12;
    return guess + 1 + (guess + 1 < 20 && n >= kPowers[guess + 1] ? 1 : 0);
}

// Eight digits of n below 10^8, leading zeros included, made in the lanes
// of one word: the halves in two 32-bit lanes, divided by 100 at once, the
// four pairs in 16-bit lanes divided by 10 at once (the products are exact
// for these ranges). The first digit is the word's lowest byte.
void WriteEight(char* out, std::uint32_t n) {
    std::uint64_t halves = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
    std::uint64_t high = ((halves * 10486) >> 20) & 0x0000007F0000007Fu;
    const std::uint64_t pairs = high | ((halves - high * 100) << 16);
    high = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;
    const std::uint64_t digits = (high | ((pairs - high * 10) << 8)) + 0x3030303030303030u;
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(out, &digits, 8);
}

// All twenty digits n may have, leading zeros included.
void WriteTwenty(char* out, std::uint64_t n) {
    const std::uint64_t top = n / 10000000000000000u, rest = n % 10000000000000000u;
    std::memcpy(out, kPairs + 2 * (top / 100), 2);
    std::memcpy(out + 2, kPairs + 2 * (top % 100), 2);
    WriteEight(out + 4, static_cast<std::uint32_t>(rest / 100000000));
    WriteEight(out + 12, static_cast<std::uint32_t>(rest % 100000000));
}

// The whole number a double of at least 2^53 is, below 2^128, in decimal.
char* WriteWhole(char* out, std::uint64_t bits) {
    const int shift = static_cast<int>(bits >> 52) - 1075;
    auto whole = static_cast<unsigned __int128>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52))
                 << shift;
    char digits[40];
    char* start = digits + sizeof digits;
    do {
        *--start = static_cast<char>('0' + static_cast<int>(whole % 10));
        whole /= 10;
    } while (whole != 0);
    return std::copy(start, digits + sizeof digits, out);
}

// digits × 10^exponent as printf's %f or %e would write it with no more digits
// than it has, whichever is shorter, %f on a tie: std::to_chars' choice. The
// %f form of a double beyond 2^53 (sign cleared in bits) gives all the digits
// of the whole number it is, as printf does.
char* WriteDecimal(char* out, Decimal decimal, std::uint64_t bits) {
    char twenty[20];
    WriteTwenty(twenty, decimal.digits);
    const int n = DigitCount(decimal.digits);
    const char* const digits = twenty + 20 - n;
    const int e = decimal.exponent;
    const int scientificExponent = e + n - 1;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (std::abs(scientificExponent) >= 100 ? 3 : 2);
    const int fixedLength = e >= 0 ? n + e : (-e < n ? n + 1 : 2 - e);
    if (fixedLength <= scientificLength) {
        if (e > 0 && bits >= 0x4340000000000000) return WriteWhole(out, bits);  // 2^53
        if (e >= 0) {
            std::memcpy(out, digits, static_cast<std::size_t>(n));
            std::memset(out + n, '0', static_cast<std::size_t>(e));
            return out + n + e;
        }
        if (-e < n) {
            const int whole = n + e;
            std::memcpy(out, digits, static_cast<std::size_t>(whole));
            out[whole] = '.';
            std::memcpy(out + whole + 1, digits + whole, static_cast<std::size_t>(-e));
            return out + n + 1;
        }
        out[0] = '0';
        out[1] = '.';
        std::memset(out + 2, '0', static_cast<std::size_t>(-e - n));
        std::memcpy(out + 2 - e - n, digits, static_cast<std::size_t>(n));
        return out + 2 - e;
    }
    // d.ddde+XX
    char* end = out + 1;
    out[0] = digits[0];
    if (n > 1) {
        out[1] = '.';
        std::memcpy(out + 2, digits + 1, static_cast<std::size_t>(n - 1));
        end = out + n + 1;
    }
    *end++ = 'e';
    *end++ = scientificExponent < 0 ? '-' : '+';
    int magnitude = std::abs(scientificExponent);
    if (magnitude >= 100) {
        *end++ = static_cast<char>('0' + magnitude / 100);
        magnitude %= 100;
    }
    std::memcpy(end, kPairs + 2 * magnitude, 2);
    return end + 2;
}

}  // namespace

char* WriteExactText(char* out, double value) {
    // A NaN's sign means nothing to a reader.
    if (std::isnan(value)) return std::copy(kNan.begin(), kNan.end(), out);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (bits >> 63) *out++ = '-';
    if (std::isinf(value)) return std::copy_n("inf", 3, out);
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    return WriteDecimal(out, ShortestDecimal(magnitude), magnitude);
}

std::string ExactText(double value) {
    char buffer[kMaxExactText];
    return std::string(buffer, WriteExactText(buffer, value));
}

std::string ReadableText(double value) {
    if (std::isnan(value)) return std::string(kNan);
    char buffer[64];  // enough for any double in this form
    const auto [written, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (error != std::errc()) throw std::system_error(std::make_error_code(error), "to_chars");
    return std::string(buffer, written);
}

}  // namespace pidtext
