#include <pidtext/number_text.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace pidtext {
namespace {

// to_chars writes a negative NaN as "-nan"; its sign means nothing to a reader.
template <class... Format>
std::string Text(double value, Format... format) {
    if (std::isnan(value)) return "nan";
    char buffer[64];  // enough for any double in either form
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    if (error != std::errc()) throw std::system_error(std::make_error_code(error), "to_chars");
    return std::string(buffer, end);
}

}  // namespace

std::string ExactText(double value) { return Text(value); }

std::string ReadableText(double value) { return Text(value, std::chars_format::general, 6); }

std::string SignedReadableText(double value) {
    const std::string text = ReadableText(value);
    return std::signbit(value) || std::isnan(value) ? text : "+" + text;
}

}  // namespace pidtext
