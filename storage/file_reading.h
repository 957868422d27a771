// Reading a parameter file for a value box.
#pragma once

#include <cstddef>
#include <string>

namespace pidstorage {

// The bytes of the file name (relative to the current directory) up to its
// first NUL byte, or up to limit + 1 bytes, whichever comes first: the caller
// only needs to know that a longer text would not fit. Holds a shared lock
// while reading, so a save of ours cannot start meanwhile. Any failure throws
// "Cannot open file" with the reason: the system's; another program's lock;
// a FIFO, device or socket, which is refused without being opened, so that
// none can hold the caller up.
std::string ReadBytesBeforeNul(const std::string& name, std::size_t limit);

}  // namespace pidstorage
