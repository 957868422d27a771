// The failures the parameter files report, with their exact message texts.
#pragma once

#include <pidstorage/parameter_files.h>

#include <sys/types.h>

#include <string>

namespace pidstorage {

// name is absolute or relative to the current directory; the message shows
// it absolute, with the system's text for errnum.
EFileError CannotOpenFileError(const std::string& name, int errnum);
EFileError CannotCreateFileError(const std::string& name, int errnum);
EFileError StreamWriteError(const std::string& name, int errnum);
EFileError StandardOutputWriteError(int errnum);
// A file that could only be rewritten in place, which the save may not do.
EFileError CannotReplaceAtomicallyError(const std::string& name, int errnum);
// Another program holds a lock on the file (the system says only EWOULDBLOCK).
EFileError LockedFileOpenError(const std::string& name);
EFileError LockedFileCreateError(const std::string& name);
// A file to load that is a FIFO, a device or a socket (the S_IFMT bits of
// type), which holds no text to keep.
EFileError NotRegularFileError(const std::string& name, mode_t type);
// A box's text too large for it, and the file that holds one.
EFileError CapacityError();
EFileError CapacityError(const std::string& name);

// An absolute name as it is; a relative one joined to the current directory,
// without resolving links. Falls back to name itself when the current
// directory has no path any more.
std::string PathInCurrentDirectory(const std::string& name);

}  // namespace pidstorage
