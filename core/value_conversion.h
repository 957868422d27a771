// Conversion of one value-box line into an integer or an extended real.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pidcore {

// The value of a line, or nothing when the line is not a valid integer:
// leading spaces, an optional sign, then a decimal number within the 32-bit
// range or a hexadecimal one ($, x, X, 0x, 0X) of at most eight significant
// digits taken as a two's-complement pattern.
std::optional<std::int32_t> ParseInteger(std::string_view line);

// The value of a line correctly rounded to the extended format, or nothing
// when the line is not a valid real written with decimalSeparator (a Unicode
// code point; the line is UTF-8) or lies beyond the extended range.
std::optional<long double> ParseReal(std::string_view line, char32_t decimalSeparator);

// As above, but a line that does not convert throws EConvertError with the
// message built from the line as given.
std::int32_t ConvertInteger(std::string_view line);
long double ConvertReal(std::string_view line, char32_t decimalSeparator);

}  // namespace pidcore
