// Writing a whole buffer to an open file.
#pragma once

#include <pidstorage/file_contents.h>

#include <string>
#include <string_view>

namespace pidstorage {

// Writes all of bytes at the descriptor's current offset. Returns 0, or the
// errno of the write that failed (EIO for one that wrote nothing). A
// non-blocking descriptor that can take no more for now fails with EAGAIN,
// unless waitWhenFull, when the write waits until it can go on.
int WriteAll(int fd, std::string_view bytes, bool waitWhenFull = false);

// Writes the contents to the open file name as they come; throws "Stream
// write error" for name with the system's reason when a piece does not all
// get written.
void WriteContents(int fd, const FileContents& contents, const std::string& name);

}  // namespace pidstorage
