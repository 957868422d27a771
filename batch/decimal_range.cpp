#include <pidbatch/decimal_range.h>

#include <pidbatch/command_line.h>

#include <QString>

#include <algorithm>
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

std::string Utf8Of(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One of FROM, TO, STEP; name says which, for the message.
Decimal ParseDecimal(std::string_view text, const std::string& separator, const char* name) {
    const auto fail = [&] {
        return EUsageError(std::string("--sweep: ") + name + " '" + std::string(text) + "' is not a decimal number");
    };
    std::size_t p = 0;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    std::string digits;
    int exponent = 0;
    bool anyDigit = false;
    const auto takeDigits = [&](bool fraction) {
        for (; p < text.size() && IsDigit(text[p]); ++p) {
            anyDigit = true;
            if (digits.empty() && text[p] == '0') {
                if (fraction) --exponent;  // a leading zero of the fraction only moves the point
                continue;
            }
            digits += text[p];
            if (fraction) --exponent;
        }
    };
    takeDigits(false);
    if (text.substr(p).starts_with('.')) {
        ++p;
        takeDigits(true);
    } else if (!separator.empty() && text.substr(p).starts_with(separator)) {
        p += separator.size();
        takeDigits(true);
    }
    if (!anyDigit) throw fail();
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) negativeExponent = text[p++] == '-';
        const std::size_t start = p;
        int e = 0;
        for (; p < text.size() && IsDigit(text[p]); ++p) {
            if (p - start == 4) throw fail();  // beyond any extended value anyway
            e = e * 10 + (text[p] - '0');
        }
        if (p == start) throw fail();
        exponent += negativeExponent ? -e : e;
    }
    if (p != text.size()) throw fail();
    // Trailing zeros go into the exponent, so only significant digits count.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (digits.size() > kMaxDigits)
        throw EUsageError(std::string("--sweep: ") + name + " has more than " + std::to_string(kMaxDigits) +
                          " significant digits");
    Decimal d;
    for (char c : digits) d.mantissa = d.mantissa * 10 + (c - '0');
    if (negative) d.mantissa = -d.mantissa;
    if (digits.empty()) d.exponent = 0;
    else d.exponent = exponent;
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

DecimalRange DecimalRange::Parse(std::string_view from, std::string_view to, std::string_view step,
                                   char32_t separator, std::size_t maxCount) {
    DecimalRange range;
    range.separator_ = Utf8Of(separator);
    Decimal values[] = {ParseDecimal(from, range.separator_, "FROM"), ParseDecimal(to, range.separator_, "TO"),
                         ParseDecimal(step, range.separator_, "STEP")};
    const int exponent = std::min({values[0].exponent, values[1].exponent, values[2].exponent});
    const __int128 limit = PowerOfTen(kMaxDigits + 1);
    for (Decimal& v : values) {
        // Brought to the common exponent; stops as soon as it would grow too large.
        for (int e = v.exponent; e > exponent; --e) {
            if (v.mantissa >= limit / 10 || v.mantissa <= -limit / 10)
                throw EUsageError("--sweep: FROM, TO and STEP need more than " + std::to_string(kMaxDigits) +
                                  " digits side by side");
            v.mantissa *= 10;
        }
    }
    const auto& [first, last, stride] = values;
    if (stride.mantissa <= 0) throw EUsageError("--sweep: STEP must be positive");
    if (last.mantissa < first.mantissa) throw EUsageError("--sweep: TO is below FROM");
    const __int128 count = (last.mantissa - first.mantissa) / stride.mantissa + 1;
    if (count > static_cast<__int128>(maxCount))
        throw EUsageError("--sweep: more than " + std::to_string(maxCount) + " values");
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
