// The failures the parameter files report, with their exact message texts.
#pragma once

#include <pidstorage/parameter_files.h>

#include <string>

namespace pidstorage {

// name is relative to the current directory; the message shows it absolute.
EFileError CannotOpenFileError(const std::string& name, int errnum);
EFileError CannotCreateFileError(const std::string& name, int errnum);
EFileError StreamWriteError();
EFileError CapacityError();

// The current directory joined with name, without resolving links. Falls back
// to name itself when the current directory has no path any more.
std::string PathInCurrentDirectory(const std::string& name);

}  // namespace pidstorage
