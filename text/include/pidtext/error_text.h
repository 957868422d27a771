// The text an error is shown with, in the window's error box and on the
// command line's standard error alike. UTF-8.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace pidtext {

// The message with a full stop appended when its last character's code is
// above the full stop's (so texts ending in a letter or digit get one, those
// ending in punctuation or a blank do not).
std::string WithFinalFullStop(std::string_view message);

// The message of an error: what() for a std::exception, as valid UTF-8 (see
// ValidUtf8); "Out of memory" for a std::bad_alloc (an EOutOfMemory gives
// its own text); kUnknownError for anything else.
std::string ExceptionMessage(std::exception_ptr error);

// What the error box shows for the error: its message with the final full stop.
std::string ErrorText(std::exception_ptr error);

}  // namespace pidtext
