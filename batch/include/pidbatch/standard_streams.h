// What a batch run prints: texts on standard output, errors on standard error.
#pragma once

#include <exception>
#include <string_view>

namespace pidbatch {

// Writes text to standard output (buffered; flushed before the program ends).
void PrintOut(std::string_view text);

// The error on standard error, in the words the window's error box uses, as
// UTF-8, on a line of its own.
void PrintError(std::exception_ptr error);

// A line of its own on standard error.
void PrintErrorLine(std::string_view text);

}  // namespace pidbatch
