// What a batch run prints: texts on standard output, errors on standard error.
#pragma once

#include <exception>
#include <string_view>

namespace pidbatch {

// Makes sure descriptors 0, 1 and 2 are open, so that no file the program
// opens takes the place of a closed one: a closed descriptor gets /dev/null
// opened for reading, where every write fails as it would have.
void ReserveStandardStreams();

// Writes text to standard output, buffered. Throws pidstorage::EFileError
// when standard output does not take it ("Stream write error on standard
// output", with the system's reason); that failure is thrown once, and later
// output is dropped.
void PrintOut(std::string_view text);

// Writes what PrintOut holds; throws as PrintOut does.
void FlushOut();

// Whether standard output failed to take anything printed.
bool OutputFailed();

// The error on standard error, in the words of the window's error box, as
// UTF-8, control characters escaped, on a line of its own.
void PrintError(std::exception_ptr error);

// A line of its own on standard error, as it is, after everything printed on
// standard output so far.
void PrintErrorLine(std::string_view text);

}  // namespace pidbatch
