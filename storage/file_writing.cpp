#include "file_writing.h"

#include "file_errors.h"

#include <unistd.h>

#include <cerrno>

namespace pidstorage {

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw StreamWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace pidstorage
