// Numbers as text, the same in every locale (always a full stop).
#pragma once

#include <cstddef>
#include <string>

namespace pidtext {

// The most characters ExactText gives: "-2.2250738585072014e-308".
inline constexpr std::size_t kMaxExactText = 24;

// The shortest form that reads back to the same double; "inf", "-inf", "nan"
// (a NaN's sign means nothing to a reader).
std::string ExactText(double value);

// The same written at out, which has room for kMaxExactText characters;
// returns the end. For tables of millions of numbers.
char* WriteExactText(char* out, double value);

// Six significant digits, as printf's %.6g; "inf", "-inf", "nan".
std::string ReadableText(double value);

// ReadableText with an explicit sign: "+5", "-3", "+inf".
std::string SignedReadableText(double value);

}  // namespace pidtext
