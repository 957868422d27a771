// Fuzzes both value conversions. The first input byte picks the kind (bit 0:
// integer when set) and the decimal separator (bits 1-2); the rest is the line.
// Every accepted value is checked against a second, deliberately simple
// reading of the same text, and every rejection against the message.
#include <pidcore/pidcore.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>

#include "value_conversion.h"

namespace {

constexpr char32_t kSeparators[] = {U'.', U',', U'\u066B', U'\u00B7'};
constexpr const char* kSeparatorBytes[] = {".", ",", "\xd9\xab", "\xc2\xb7"};

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// An accepted real read again: trimmed, the separator swapped for a full stop,
// then the C library (whose reading of "1e", "5." and leading-zero exponents
// agrees); a mantissa without digits is a signed zero.
long double ReferenceReal(std::string_view line, std::string_view separator) {
    std::string text(TrimSpaces(line));
    if (const auto at = text.find(separator); at != std::string::npos) text.replace(at, separator.size(), ".");
    const bool negative = text.front() == '-';
    const std::size_t mantissaEnd = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, mantissaEnd);
    if (mantissa.find_first_of("0123456789") == std::string::npos) return negative ? -0.0L : 0.0L;
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const long double value = strtold_l(text.c_str(), nullptr, c);
    freelocale(c);
    return value;
}

// An accepted integer read again with the C library.
std::int64_t ReferenceInteger(std::string_view line) {
    std::string text(line.substr(line.find_first_not_of(' ')));
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    std::size_t prefix = 0;
    if (text.starts_with("0x") || text.starts_with("0X"))
        prefix = 2;
    else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X')
        prefix = 1;
    if (prefix == 0) {
        const long long magnitude = std::strtoll(text.c_str(), nullptr, 10);
        return negative ? -magnitude : magnitude;
    }
    const unsigned long long pattern = std::strtoull(text.c_str() + prefix, nullptr, 16);
    if (pattern > 0xFFFFFFFFull) std::abort();
    const std::uint32_t value =
        negative ? 0u - static_cast<std::uint32_t>(pattern) : static_cast<std::uint32_t>(pattern);
    return static_cast<std::int32_t>(value);
}

template <class Convert>
void ExpectRejected(Convert convert, const std::string& message) {
    try {
        convert();
    } catch (const pidcore::EConvertError& e) {
        // what() ends at the first NUL a fuzzed line may hold.
        if (std::strcmp(message.c_str(), e.what()) == 0) return;
    }
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool integer = (data[0] & 1) != 0;
    const unsigned separatorIndex = (data[0] >> 1) & 3;
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string quoted = "'" + std::string(line) + "'";

    if (integer) {
        const auto value = pidcore::ParseInteger(line);
        if (!value) {
            ExpectRejected([&] { pidcore::ConvertInteger(line); }, quoted + " is not a valid integer value");
        } else if (ReferenceInteger(line) != *value) {
            std::abort();
        }
        return 0;
    }

    const char32_t separator = kSeparators[separatorIndex];
    const auto value = pidcore::ParseReal(line, separator);
    if (!value) {
        ExpectRejected([&] { pidcore::ConvertReal(line, separator); }, quoted + " is not a valid floating point value");
        return 0;
    }
    const long double expected = ReferenceReal(line, kSeparatorBytes[separatorIndex]);
    if (!std::isfinite(*value) || *value != expected || std::signbit(*value) != std::signbit(expected)) std::abort();
    return 0;
}
