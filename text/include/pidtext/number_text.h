// Numbers as text, the same in every locale (always a full stop).
#pragma once

#include <cstdint>
#include <string>

namespace pidtext {

// The shortest form that reads back to the same double; "inf", "-inf", "nan".
std::string ExactText(double value);

// Six significant digits, as printf's %.6g; "inf", "-inf", "nan".
std::string ReadableText(double value);

// ReadableText with an explicit sign: "+5", "-3", "+inf".
std::string SignedReadableText(double value);

}  // namespace pidtext
