// The syntax of a real value in a value box, read into its parts, and its
// value: the one grammar of decimal numbers, which the command line's sweep
// and map ranges and the metrics' settings read too.
#pragma once

#include <optional>
#include <string_view>

namespace pidcore {

struct RealSyntax {
    bool negative = false;
    std::string_view integerDigits;   // may be empty
    std::string_view fractionDigits;  // may be empty (not both, unless there was a separator)
    bool negativeExponent = false;
    int exponent = 0;  // 0 to 4999
};

// The parts of line, or nothing when it is not a real written with separator
// (UTF-8 bytes): any number of leading and trailing spaces (the space
// character only), at most one sign, digits, optionally the separator and
// more digits (at least one digit or the separator), and optionally E or e,
// a sign and digits (none means 0), taken while their value so far is below
// 500, so that a further digit after reaching 500 makes the line invalid.
// The parts are views into line.
std::optional<RealSyntax> ScanReal(std::string_view line, std::string_view separator);

// The value of a line correctly rounded to the extended format, or nothing
// when the line is not a valid real written with decimalSeparator (a Unicode
// code point; the line is UTF-8) or lies beyond the extended range: as a
// value box's real converts.
std::optional<long double> ParseReal(std::string_view line, char32_t decimalSeparator);

}  // namespace pidcore
