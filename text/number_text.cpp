#include <pidtext/number_text.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace pidtext {
namespace {

// to_chars writes a negative NaN as "-nan"; its sign means nothing to a reader.
template <class... Format>
char* Write(char* out, char* end, double value, Format... format) {
    if (std::isnan(value)) {
        constexpr std::string_view kNan = "nan";
        return std::copy(kNan.begin(), kNan.end(), out);
    }
    const auto [written, error] = std::to_chars(out, end, value, format...);
    if (error != std::errc()) throw std::system_error(std::make_error_code(error), "to_chars");
    return written;
}

template <class... Format>
std::string Text(double value, Format... format) {
    char buffer[64];  // enough for any double in either form
    return std::string(buffer, Write(buffer, buffer + sizeof buffer, value, format...));
}

}  // namespace

std::string ExactText(double value) { return Text(value); }

char* WriteExactText(char* out, double value) { return Write(out, out + kMaxExactText, value); }

std::string ReadableText(double value) { return Text(value, std::chars_format::general, 6); }

}  // namespace pidtext
