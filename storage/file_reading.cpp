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

// Refuses what is no regular file. A directory opens read-only without
// complaint: say what is wrong with it here rather than as a read error. A
// FIFO or device holds no text of its own: what it gives (nothing, or NUL
// bytes for ever) would load as an empty box without a word.
void CheckRegular(const std::string& name, int fd, struct stat& status) {
    if (::fstat(fd, &status) != 0) throw CannotOpenFileError(name, errno);
    if (S_ISDIR(status.st_mode)) throw CannotOpenFileError(name, EISDIR);
    if (!S_ISREG(status.st_mode)) throw NotRegularFileError(name, status.st_mode);
}

FileHandle OpenForReading(const std::string& name, struct stat& status) {
    // Looked at before it is opened: opening a FIFO or a device can do
    // things (wake a writer waiting for a reader, rewind a tape).
    const FileHandle path(::open(name.c_str(), O_PATH | O_CLOEXEC));
    if (!path.IsOpen()) throw CannotOpenFileError(name, errno);
    CheckRegular(name, path.Get(), status);
    // Non-blocking, should a FIFO be put in the file's place since the look.
    FileHandle file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) throw CannotOpenFileError(name, errno);
    CheckRegular(name, file.Get(), status);
    // A regular file's reads always finish: read it blocking.
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags == -1 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1) throw CannotOpenFileError(name, errno);

    // Another writer holding the file: refuse like a file locked by its owner.
    // File systems without flock support are no reason to fail.
    if (::flock(file.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) throw LockedFileOpenError(name);
    return file;
}

}  // namespace

std::string ReadBytesBeforeNul(const std::string& name, std::size_t limit) {
    struct stat status {};
    FileHandle file = OpenForReading(name, status);
    // Sized once from the file's own length: growing a box-sized buffer step
    // by step costs more in copies and page faults than the reading itself.
    std::string bytes;
    if (status.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(status.st_size), limit) + kReadPiece);
    while (bytes.size() <= limit) {
        const std::size_t start = bytes.size();
        bytes.resize(start + kReadPiece);
        const ssize_t got = ::read(file.Get(), bytes.data() + start, kReadPiece);
        if (got < 0) {
            const int errnum = errno;
            bytes.resize(start);
            if (errnum == EINTR) continue;
            throw CannotOpenFileError(name, errnum);
        }
        bytes.resize(start + static_cast<std::size_t>(got));
        if (got == 0) break;
        if (const void* nul = std::memchr(bytes.data() + start, '\0', static_cast<std::size_t>(got))) {
            bytes.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
            break;
        }
    }
    if (bytes.size() > limit + 1) bytes.resize(limit + 1);
    return bytes;
}

}  // namespace pidstorage
