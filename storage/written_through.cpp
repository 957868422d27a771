#include "written_through.h"

#include "file_errors.h"
#include "file_handle.h"
#include "file_writing.h"
#include "link_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

bool SameNode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void WriteToSpecialFile(const std::string& name, const std::string& target, const struct stat& node,
                        const FileContents& contents, bool waitForReader)
{
    // A node reached through a link that names no path (a pipe behind
    // /proc/self/fd) sits in no directory anyone else could plant it in.
    struct stat placed {};
    if (::lstat(target.c_str(), &placed) == 0 && SameNode(placed, node) &&
        IsPlanted(name, placed.st_uid, DirectoryOf(target)))
        throw CannotCreateFileError(name, EACCES);

    const int blocking = waitForReader ? 0 : O_NONBLOCK;
    FileHandle file(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | blocking));
    if (!file.IsOpen())
        throw CannotCreateFileError(name, errno);
    // Whatever was checked is what gets the bytes: a regular file or another
    // node put in its place meanwhile is not written.
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0)
        throw CannotCreateFileError(name, errno);
    if (!SameNode(opened, node) || S_ISREG(opened.st_mode))
        throw CannotCreateFileError(name, EAGAIN);

    WriteContents(file.Get(), contents, name);
    if (file.Close() != 0)
        throw StreamWriteError(name, errno);
}

}  // namespace pidstorage
