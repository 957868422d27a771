// Writing a whole buffer to an open file.
#pragma once

#include <string_view>

namespace pidstorage {

// Writes all of bytes at the descriptor's current offset; throws
// "Stream write error" when they do not all get written, also when a
// non-blocking descriptor can take no more for now.
void WriteAll(int fd, std::string_view bytes);

}  // namespace pidstorage
