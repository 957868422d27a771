#include "file_reading.h"

#include "file_errors.h"
#include "file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pidstorage {

namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

FileHandle OpenForReading(const std::string& name, struct stat& status)
{
    // Non-blocking so that a FIFO in the file's place cannot hang the window
    // while it opens, nor (see below) while it is read.
    FileHandle file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen())
        throw CannotOpenFileError(name, errno);

    if (::fstat(file.Get(), &status) != 0)
        throw CannotOpenFileError(name, errno);
    // A directory opens read-only without complaint; say what is wrong with it
    // here rather than as a read error.
    if (S_ISDIR(status.st_mode))
        throw CannotOpenFileError(name, EISDIR);

    // Only a regular file is read blocking: its reads always finish. Anything
    // else (a FIFO, a device) stays non-blocking, so that a writer holding it
    // open without writing cannot hang the window: what it holds now is all.
    if (S_ISREG(status.st_mode)) {
        const int flags = ::fcntl(file.Get(), F_GETFL);
        if (flags == -1 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
            throw CannotOpenFileError(name, errno);
    }

    // Another writer holding the file: refuse like a file locked by its owner.
    // File systems without flock support are no reason to fail.
    if (::flock(file.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        throw CannotOpenFileError(name, errno);
    return file;
}

}  // namespace

std::string ReadBytesBeforeNul(const std::string& name, std::size_t limit)
{
    struct stat status {};
    FileHandle file = OpenForReading(name, status);
    // Sized once from the file's own length: growing a box-sized buffer step
    // by step costs more in copies and page faults than the reading itself.
    std::string bytes;
    if (S_ISREG(status.st_mode) && status.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), limit) + kReadPiece);
    while (bytes.size() <= limit) {
        const std::size_t start = bytes.size();
        bytes.resize(start + kReadPiece);
        const ssize_t got = ::read(file.Get(), bytes.data() + start, kReadPiece);
        if (got < 0) {
            const int errnum = errno;
            bytes.resize(start);
            if (errnum == EINTR)
                continue;
            if (errnum == EAGAIN || errnum == EWOULDBLOCK)
                break;
            throw CannotOpenFileError(name, errnum);
        }
        bytes.resize(start + static_cast<std::size_t>(got));
        if (got == 0)
            break;
        if (const void* nul = std::memchr(bytes.data() + start, '\0', static_cast<std::size_t>(got))) {
            bytes.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
            break;
        }
    }
    if (bytes.size() > limit + 1)
        bytes.resize(limit + 1);
    return bytes;
}

}  // namespace pidstorage
