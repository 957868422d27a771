// The text an error is shown with: in the window's error box and on the
// command line's standard error alike.
#pragma once

#include <QString>

#include <exception>

namespace pidtextqt {

// The message with a full stop appended when its last character's code is
// above the full stop's (so texts ending in a letter or digit get one, those
// ending in punctuation or a blank do not).
QString WithFinalFullStop(const QString& message);

// The text to show for an exception: what() for std::exception (as UTF-8),
// "Out of memory" for std::bad_alloc, a generic text for anything else.
QString ExceptionMessage(std::exception_ptr error);

// What the error box shows for the error: its message with the final full stop.
QString ErrorBoxText(std::exception_ptr error);

}  // namespace pidtextqt
