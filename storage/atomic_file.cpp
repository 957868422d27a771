#include <pidstorage/atomic_file.h>

#include "file_errors.h"
#include "file_handle.h"
#include "file_writing.h"
#include "in_place_file.h"
#include "link_target.h"
#include "written_through.h"
#include "temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

void KeepOwnerAndMode(const std::string& name, int fd, const struct stat& old)
{
    // Only root, or an owner moving between own groups, may do this; anyone
    // else gets the file as their own, which is what an editor's save gives.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not ours to change: the contents matter, the owner is a courtesy.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        throw CannotCreateFileError(name, errno);
}

// Makes the rename itself durable. It has happened already and either name
// holds whole contents, so a directory that cannot be flushed is no failure.
void SyncDirectory(const std::string& directory)
{
    FileHandle handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.IsOpen())
        ::fsync(handle.Get());
}

}  // namespace

void SaveFileAtomically(const std::string& name, std::string_view bytes, SaveRules rules)
{
    SaveFileAtomically(name, BytesContents(bytes), rules);
}

void SaveFileAtomically(const std::string& name, const FileContents& contents, SaveRules rules)
{
    const std::string target = FinalLinkTarget(name);

    // What the name leads to as the kernel follows it: a FIFO or device is
    // written through, before any lock is taken on it.
    struct stat node {};
    if (::stat(name.c_str(), &node) == 0 && !S_ISREG(node.st_mode) && !S_ISDIR(node.st_mode)) {
        WriteToSpecialFile(name, target, node, contents, rules.waitForReader);
        return;
    }

    // A rename would replace even a file we may not write, so ask the file
    // itself first: read-only, no access, a directory, a running program.
    // Opening without O_TRUNC leaves it untouched.
    FileHandle old(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!old.IsOpen() && errno != ENOENT)
        throw CannotCreateFileError(name, errno);

    struct stat oldStatus {};
    if (old.IsOpen()) {
        if (::fstat(old.Get(), &oldStatus) != 0)
            throw CannotCreateFileError(name, errno);
        // Put in the file's place since the look above.
        if (!S_ISREG(oldStatus.st_mode))
            throw CannotCreateFileError(name, EAGAIN);
        // The file is ours alone until the save ends: another instance
        // loading or saving it meanwhile finds it locked.
        if (::flock(old.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            throw CannotCreateFileError(name, errno);
    }

    TemporaryFile temporary(DirectoryOf(target), BaseNameOf(target));
    if (!temporary.IsOpen()) {
        const int errnum = errno;
        if (old.IsOpen() && (errnum == EACCES || errnum == EPERM)) {
            if (!rules.rewriteInPlace)
                throw CannotReplaceAtomicallyError(name, errnum);
            RewriteInPlace(old, oldStatus.st_size, contents, name);
            return;
        }
        throw CannotCreateFileError(name, errnum);
    }
    if (old.IsOpen())
        KeepOwnerAndMode(name, temporary.Get(), oldStatus);

    // fsync reports any write error; the file stays open until it has its
    // name, because an unnamed one can only be named through its descriptor.
    WriteContents(temporary.Get(), contents, name);
    if (::fsync(temporary.Get()) != 0)
        throw StreamWriteError(name, errno);
    if (temporary.Replace(target) != 0)
        throw CannotCreateFileError(name, errno);
    SyncDirectory(DirectoryOf(target));
}

}  // namespace pidstorage
