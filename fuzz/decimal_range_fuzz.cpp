// Fuzzes the sweep's decimal ranges. Whatever FROM, TO and STEP say, Parse
// either refuses them with a usage error or gives 1 to maxCount values; each
// value reads back in a value box as a real, the values ascend, and
// neighbouring values lie exactly one STEP apart.
//
// Input: byte 0 picks the separator (bits 0-1) and maxCount (the rest); then
// FROM, TO and STEP separated by NUL bytes.
#include <pidbatch/command_line.h>
#include <pidbatch/decimal_range.h>

#include "value_conversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr char32_t kSeparators[] = {U'.', U',', U'\u066B', U'\u00B7'};

void Check(bool condition) {
    if (!condition) std::abort();
}

// Values near 10^37 may have one digit more than FROM, TO and STEP may have:
// they are not read again.
bool ReadsAsARange(const std::string& text) {
    const std::size_t first = text.find_first_of("123456789");
    if (first == std::string::npos) return true;
    std::size_t digits = 0;
    for (std::size_t k = first; k <= text.find_last_of("123456789"); ++k) digits += text[k] >= '0' && text[k] <= '9';
    return digits <= 36;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char32_t separator = kSeparators[data[0] & 3];
    const std::size_t maxCount = std::size_t{1} + (data[0] >> 2) * 1000u;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        const std::size_t end = rest.find('\0');
        part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }

    pidbatch::DecimalRange range;
    try {
        range = pidbatch::DecimalRange::Parse(parts[0], parts[1], parts[2], separator, maxCount);
    } catch (const pidbatch::EUsageError&) {
        return 0;
    }
    const std::size_t count = range.Count();
    Check(count >= 1 && count <= maxCount);

    std::optional<long double> before;
    for (const std::size_t k : {std::size_t{0}, count / 2, count - 1}) {
        const std::string text = range.Text(k);
        const std::optional<long double> value = pidcore::ParseReal(text, separator);
        Check(value.has_value());
        Check(!before || *value >= *before);
        before = value;
        // A value is written in its one shortest form.
        if (!ReadsAsARange(text)) continue;
        const pidbatch::DecimalRange again = pidbatch::DecimalRange::Parse(text, text, parts[2], separator, 1);
        Check(again.Count() == 1 && again.Text(0) == text);
    }
    // From one value to the next is STEP, exactly.
    for (const std::size_t k : {std::size_t{0}, count >= 2 ? count - 2 : 0}) {
        if (k + 1 >= count || !ReadsAsARange(range.Text(k)) || !ReadsAsARange(range.Text(k + 1))) break;
        const pidbatch::DecimalRange pair =
            pidbatch::DecimalRange::Parse(range.Text(k), range.Text(k + 1), parts[2], separator, 2);
        Check(pair.Count() == 2 && pair.Text(0) == range.Text(k) && pair.Text(1) == range.Text(k + 1));
    }
    return 0;
}
