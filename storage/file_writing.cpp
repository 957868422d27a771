#include "file_writing.h"

#include "file_errors.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

int WriteAll(int fd, std::string_view bytes, bool waitWhenFull) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitWhenFull) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
            continue;
        }
        if (written < 0) return errno;
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void WriteContents(int fd, const FileContents& contents, const std::string& name) {
    contents.WriteTo([fd, &name](std::string_view piece) {
        if (const int errnum = WriteAll(fd, piece)) throw StreamWriteError(name, errnum);
    });
}

}  // namespace pidstorage
