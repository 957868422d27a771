// The previous contents of a file kept beside it, one generation, before a
// save replaces contents that the user never saw.
#pragma once

#include <string>

namespace pidstorage {

// Where the copy of name is kept: name with "~" appended, beside it.
std::string KeptCopyName(const std::string& name);

// Keeps the bytes of the regular file name (relative to the current
// directory; a symbolic link is followed) as KeptCopyName(name), replacing an
// older copy atomically. A file we may not read but may link keeps its bytes
// as a second name of the same file. Nothing to do when name is no regular
// file. Throws "Cannot create file" for the copy when the bytes cannot be
// kept.
void KeepCopy(const std::string& name);

}  // namespace pidstorage
