// Replacing a file so that a failure never leaves a broken file behind.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// "Cannot create file "<full path>". <system text>"
class EFCreateError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Stream write error"
class EWriteError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// fileName relative to the current directory (or absolute) as a full path.
std::string AbsoluteFilePath(const std::string& fileName);

// The system's text for errno value, without trailing blanks or full stops.
std::string SystemErrorText(int error);

// Replaces fileName with bytes, atomically: a temporary file in the same
// directory is written, flushed to disk and renamed over it. A file the user
// may not write is left as it is. Throws EFCreateError or EWriteError.
void WriteFileReplacing(const std::string& fileName, std::string_view bytes);
