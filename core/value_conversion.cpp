#include "value_conversion.h"

#include <pidcore/pidcore.h>
#include <pidcore/real_syntax.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <new>
#include <string>

#include "checked_arithmetic.h"  // the extended format the values are rounded to

#include <pidtext/messages.h>
#include <pidtext/utf8.h>

namespace pidcore {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t SkipSpaces(std::string_view s, std::size_t p) {
    while (p < s.size() && s[p] == ' ') ++p;
    return p;
}

std::size_t SkipDigits(std::string_view s, std::size_t p) {
    while (p < s.size() && IsDigit(s[p])) ++p;
    return p;
}

std::optional<std::int32_t> ParseHexDigits(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) return std::nullopt;
        if ((value != 0 || d != 0) && ++significant > 8) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);  // two's-complement pattern
}

std::optional<std::int32_t> ParseDecimalDigits(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    constexpr std::int64_t kMagnitudeLimit = 2147483648;  // |INT32_MIN|
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kMagnitudeLimit) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// strtold_l with a "C" locale: the process locale follows the user's
// LC_NUMERIC, which must not change how the normalised text reads.
long double StrToLongDoubleC(const std::string& text) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr)) throw std::bad_alloc();
    const long double value = strtold_l(text.c_str(), nullptr, c);
    freelocale(c);
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view line) {
    std::size_t p = SkipSpaces(line, 0);
    bool negative = false;
    if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
        negative = line[p] == '-';
        ++p;
    }
    const std::string_view number = line.substr(p);
    if (number.starts_with("0x") || number.starts_with("0X")) return ParseHexDigits(number.substr(2), negative);
    if (number.starts_with('$') || number.starts_with('x') || number.starts_with('X'))
        return ParseHexDigits(number.substr(1), negative);
    return ParseDecimalDigits(number, negative);
}

std::optional<RealSyntax> ScanReal(std::string_view line, std::string_view separator) {
    RealSyntax real;
    std::size_t p = SkipSpaces(line, 0);
    if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
        real.negative = line[p] == '-';
        ++p;
    }

    const std::size_t integerStart = p;
    p = SkipDigits(line, p);
    real.integerDigits = line.substr(integerStart, p - integerStart);

    bool hasSeparator = false;
    if (!separator.empty() && line.substr(p).starts_with(separator)) {
        hasSeparator = true;
        p += separator.size();
        const std::size_t fractionStart = p;
        p = SkipDigits(line, p);
        real.fractionDigits = line.substr(fractionStart, p - fractionStart);
    }
    if (real.integerDigits.empty() && !hasSeparator) return std::nullopt;

    if (p < line.size() && (line[p] == 'e' || line[p] == 'E')) {
        ++p;
        if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
            real.negativeExponent = line[p] == '-';
            ++p;
        }
        for (; p < line.size() && IsDigit(line[p]); ++p) {
            if (real.exponent >= 500) return std::nullopt;
            real.exponent = real.exponent * 10 + (line[p] - '0');
        }
    }

    if (SkipSpaces(line, p) != line.size()) return std::nullopt;
    return real;
}

std::optional<long double> ParseReal(std::string_view line, char32_t decimalSeparator) {
    const auto real = ScanReal(line, pidtext::EncodeUtf8(decimalSeparator));
    if (!real) return std::nullopt;
    std::string normalised;
    normalised.reserve(real->integerDigits.size() + real->fractionDigits.size() + 10);
    if (real->negative) normalised += '-';
    normalised += real->integerDigits.empty() ? std::string_view("0") : real->integerDigits;
    normalised += '.';
    normalised += real->fractionDigits.empty() ? std::string_view("0") : real->fractionDigits;
    normalised += real->negativeExponent ? "e-" : "e";
    normalised += std::to_string(real->exponent);

    const long double value = StrToLongDoubleC(normalised);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

std::int32_t ConvertInteger(std::string_view line) {
    if (const auto value = ParseInteger(line)) return *value;
    throw EConvertError(pidtext::Message(pidtext::kNotAnInteger, {line}));
}

long double ConvertReal(std::string_view line, char32_t decimalSeparator) {
    if (const auto value = ParseReal(line, decimalSeparator)) return *value;
    throw EConvertError(pidtext::Message(pidtext::kNotAReal, {line}));
}

}  // namespace pidcore
