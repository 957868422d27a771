#include <pidbatch/decimal_range.h>

#include <pidbatch/command_line.h>
#include <pidcore/real_syntax.h>
#include <pidtext/messages.h>
#include <pidtext/utf8.h>

#include <algorithm>
#include <limits>
#include <string>

namespace pidbatch {
namespace {

// Magnitudes stay below 10^37 side by side, so FROM + k·STEP (at most TO + STEP)
// never leaves the 128-bit range.
constexpr int kMaxDigits = 36;

__int128 PowerOfTen(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

struct Decimal {
    __int128 mantissa = 0;
    int exponent = 0;  // the value is mantissa · 10^exponent
};

// One of FROM, TO, STEP, read as a value box reads a real, with the
// separator in use or a full stop; name says which, for the message.
Decimal ParseDecimal(std::string_view text, const std::string& separator, const char* name) {
    auto real = pidcore::ScanReal(text, separator);
    if (!real) real = pidcore::ScanReal(text, ".");
    if (!real) throw EUsageError(pidtext::Message(pidtext::kNotADecimal, {name, text}));
    std::string digits = std::string(real->integerDigits) + std::string(real->fractionDigits);
    int exponent =
        (real->negativeExponent ? -real->exponent : real->exponent) - static_cast<int>(real->fractionDigits.size());
    // Only significant digits count: leading zeros go, trailing ones move
    // into the exponent.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (digits.size() > kMaxDigits)
        throw EUsageError(pidtext::Message(pidtext::kTooManyDigits, {name, std::to_string(kMaxDigits)}));
    Decimal d;
    for (char c : digits) d.mantissa = d.mantissa * 10 + (c - '0');
    if (real->negative) d.mantissa = -d.mantissa;
    d.exponent = digits.empty() ? 0 : exponent;
    return d;
}

std::string Digits(__int128 magnitude) {
    std::string s;
    do {
        s += static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::reverse(s.begin(), s.end());
    return s;
}

}  // namespace

DecimalRange DecimalRange::Parse(std::string_view from, std::string_view to, std::string_view step, char32_t separator,
                                 std::size_t maxCount) {
    DecimalRange range;
    range.separator_ = pidtext::EncodeUtf8(separator);
    Decimal values[] = {ParseDecimal(from, range.separator_, "FROM"), ParseDecimal(to, range.separator_, "TO"),
                        ParseDecimal(step, range.separator_, "STEP")};
    // A zero has no digits to place: only the others set the common exponent.
    int exponent = std::numeric_limits<int>::max();
    for (const Decimal& v : values)
        if (v.mantissa != 0) exponent = std::min(exponent, v.exponent);
    if (exponent == std::numeric_limits<int>::max()) exponent = 0;
    const __int128 limit = PowerOfTen(kMaxDigits + 1);
    for (Decimal& v : values) {
        // Brought to the common exponent; stops as soon as it would grow too large.
        for (int e = v.exponent; e > exponent; --e) {
            if (v.mantissa >= limit / 10 || v.mantissa <= -limit / 10)
                throw EUsageError(pidtext::Message(pidtext::kTooFarApart, {std::to_string(kMaxDigits)}));
            v.mantissa *= 10;
        }
    }
    const auto& [first, last, stride] = values;
    if (stride.mantissa <= 0) throw EUsageError(pidtext::kStepNotPositive);
    if (last.mantissa < first.mantissa) throw EUsageError(pidtext::kToBelowFrom);
    const __int128 count = (last.mantissa - first.mantissa) / stride.mantissa + 1;
    if (count > static_cast<__int128>(maxCount))
        throw EUsageError(pidtext::Message(pidtext::kTooManyValues, {std::to_string(maxCount)}));
    range.from_ = first.mantissa;
    range.step_ = stride.mantissa;
    range.exponent_ = exponent;
    range.count_ = static_cast<std::size_t>(count);
    return range;
}

std::string DecimalRange::Text(std::size_t k) const {
    __int128 value = from_ + static_cast<__int128>(k) * step_;
    int exponent = exponent_;
    while (exponent < 0 && value % 10 == 0) {
        value /= 10;
        ++exponent;
    }
    const bool negative = value < 0;
    std::string digits = Digits(negative ? -value : value);
    std::string text = negative ? "-" : "";
    if (exponent >= 0) {
        if (value != 0) digits.append(static_cast<std::size_t>(exponent), '0');
        return text + digits;
    }
    const auto fraction = static_cast<std::size_t>(-exponent);
    if (digits.size() <= fraction) digits.insert(0, fraction - digits.size() + 1, '0');
    return text + digits.substr(0, digits.size() - fraction) + separator_ + digits.substr(digits.size() - fraction);
}

}  // namespace pidbatch
