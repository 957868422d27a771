// Numbers as text, the same in every locale (always a full stop).
#pragma once

#include <cstddef>
#include <string>

namespace pidtext {

// The most characters ExactText gives: "-2.2250738585072014e-308".
inline constexpr std::size_t kMaxExactText = 24;
// The room WriteExactText needs: it writes in whole registers, past the end
// of the text it returns.
inline constexpr std::size_t kExactTextRoom = 40;

// The shortest form that reads back to the same double, as std::to_chars
// writes it (fixed or with an exponent, whichever is shorter, fixed on a
// tie); "inf", "-inf", "nan" (a NaN's sign means nothing to a reader).
std::string ExactText(double value);

// The same written at out, which has room for kExactTextRoom characters;
// returns the end of the text. For tables of millions of numbers.
char* WriteExactText(char* out, double value);

// Six significant digits, as printf's %.6g; "inf", "-inf", "nan".
std::string ReadableText(double value);

}  // namespace pidtext
