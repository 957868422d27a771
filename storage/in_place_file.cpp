#include "in_place_file.h"

#include "file_errors.h"
#include "file_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

// Claims the disk space for size bytes before any byte of the file changes,
// so that a full disk or a spent quota is found while the old contents are
// still whole. A file system that cannot reserve space is written regardless.
void ReserveSpace(int fd, off_t oldSize, std::size_t size, const std::string& name) {
    int result;
    while ((result = ::posix_fallocate(fd, 0, static_cast<off_t>(size))) == EINTR) {}
    if (result == 0 || result == EOPNOTSUPP || result == EINVAL) return;
    // A reservation that stopped part way may have lengthened the file with
    // zeros; its old bytes are untouched, so cutting it back restores it.
    if (::ftruncate(fd, oldSize) != 0) {
        // Shrinking needs no space; should it fail, the old bytes still lead.
    }
    throw StreamWriteError(name, result);
}

}  // namespace

void RewriteInPlace(FileHandle& file, off_t oldSize, const FileContents& contents, const std::string& name) {
    const int fd = file.Get();
    const std::size_t size = ContentsSize(contents);
    if (size != 0) ReserveSpace(fd, oldSize, size, name);
    // The new bytes go over the old ones from the start (the descriptor is
    // fresh, at offset 0), and only then is the file cut to their length.
    // This leaves one crash window, on this path only: a kill after the first
    // write and before the cut leaves a mix, new bytes at the start and old
    // ones after them. On file systems that copy blocks on write (btrfs) a reservation
    // promises less, and a write may still fail part way.
    WriteContents(fd, contents, name);
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0 || file.Close() != 0)
        throw StreamWriteError(name, errno);
}

}  // namespace pidstorage
