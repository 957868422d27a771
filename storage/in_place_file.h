// Writing into an existing file itself, for the cases a rename cannot serve.
#pragma once

#include "file_handle.h"

#include <pidstorage/file_contents.h>

#include <sys/types.h>

#include <string>

namespace pidstorage {

// Replaces the contents of a regular file, opened for writing just now and
// oldSize bytes long, with contents, then flushes and closes it: for a file we
// may write in a directory we may not add to. Throws "Stream write error" for name,
// with the old contents whole when the disk or quota cannot take the new ones.
void RewriteInPlace(FileHandle& file, off_t oldSize, const FileContents& contents, const std::string& name);

}  // namespace pidstorage
