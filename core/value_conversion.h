// Conversion of one value-box line into an integer or an extended real.
#pragma once

#include <pidcore/real_syntax.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace pidcore {

// The value of a line, or nothing when the line is not a valid integer:
// leading spaces, an optional sign, then a decimal number within the 32-bit
// range or a hexadecimal one ($, x, X, 0x, 0X) of at most eight significant
// digits taken as a two's-complement pattern.
std::optional<std::int32_t> ParseInteger(std::string_view line);

// ParseReal, the value of a real line, is public: <pidcore/real_syntax.h>.

// As above, but a line that does not convert throws EConvertError with the
// message built from the line as given.
std::int32_t ConvertInteger(std::string_view line);
long double ConvertReal(std::string_view line, char32_t decimalSeparator);

}  // namespace pidcore
