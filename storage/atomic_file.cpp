#include <pidstorage/atomic_file.h>

#include "file_errors.h"
#include "file_handle.h"
#include "file_writing.h"
#include "in_place_file.h"
#include "shared_folder.h"
#include "temporary_file.h"
#include "write_target.h"
#include "written_through.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;

// The mode a saved file gets: its old one (or that of any new file), and
// for a file read back, its owner's reading and writing.
mode_t SavedMode(mode_t mode, SaveRules rules) { return (mode & 07777) | (rules.ownerReadsBack ? kOwnerReadWrite : 0); }

void KeepOwnerAndMode(const std::string& name, int fd, const struct stat& old, SaveRules rules) {
    // Only root, or an owner moving between own groups, may do this; anyone
    // else gets the file as their own, which is what an editor's save gives.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not ours to change: the contents matter, the owner is a courtesy.
    }
    if (::fchmod(fd, SavedMode(old.st_mode, rules)) != 0) throw CannotCreateFileError(name, errno);
}

// A new file has the mode the umask leaves; one read back needs its owner's
// reading and writing too.
void GiveNewMode(const std::string& name, int fd, SaveRules rules) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw CannotCreateFileError(name, errno);
    if (SavedMode(status.st_mode, rules) != (status.st_mode & 07777) &&
        ::fchmod(fd, SavedMode(status.st_mode, rules)) != 0)
        throw CannotCreateFileError(name, errno);
}

}  // namespace

void SaveFileAtomically(const std::string& name, std::string_view bytes, SaveRules rules) {
    SaveFileAtomically(name, BytesContents(bytes), rules);
}

void SaveFileAtomically(const std::string& name, const FileContents& contents, SaveRules rules) {
    const WriteTarget target = FindWriteTarget(name);
    const int folder = target.folder.Get();

    // A FIFO or device is written through, before any lock is taken on it.
    if (target.exists && !S_ISREG(target.node.st_mode) && !S_ISDIR(target.node.st_mode)) {
        WriteToSpecialFile(name, target, contents, rules.waitForReader);
        return;
    }

    // A rename would replace even a file we may not write, so ask the file
    // itself first: read-only, no access, a directory, a running program.
    // Opening without O_TRUNC leaves it untouched.
    FileHandle old(::openat(folder, target.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!old.IsOpen() && errno != ENOENT) throw CannotCreateFileError(name, errno);

    struct stat oldStatus {};
    if (old.IsOpen()) {
        if (::fstat(old.Get(), &oldStatus) != 0) throw CannotCreateFileError(name, errno);
        // Put in the file's place since the look above.
        if (!S_ISREG(oldStatus.st_mode)) throw CannotCreateFileError(name, EAGAIN);
        // Replaced, it would keep its planter as owner (root may give it
        // away), so that one could read and change what we wrote: the
        // kernel's rule for regular files (fs.protected_regular=2).
        struct stat holder {};
        if (::fstat(folder, &holder) != 0) throw CannotCreateFileError(name, errno);
        if (IsPlanted(oldStatus.st_uid, holder)) throw CannotCreateFileError(name, EACCES);
        // The file is ours alone until the save ends: another instance
        // loading or saving it meanwhile finds it locked.
        if (::flock(old.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) throw LockedFileCreateError(name);
    }

    TemporaryFile temporary(folder, target.name);
    if (!temporary.IsOpen()) {
        const int errnum = errno;
        if (old.IsOpen() && (errnum == EACCES || errnum == EPERM)) {
            if (!rules.rewriteInPlace) throw CannotReplaceAtomicallyError(name, errnum);
            if (SavedMode(oldStatus.st_mode, rules) != (oldStatus.st_mode & 07777) &&
                ::fchmod(old.Get(), SavedMode(oldStatus.st_mode, rules)) != 0) {
                // Another user's file we may write: its mode is not ours to change.
            }
            RewriteInPlace(old, oldStatus.st_size, contents, name);
            return;
        }
        throw CannotCreateFileError(name, errnum);
    }
    if (old.IsOpen())
        KeepOwnerAndMode(name, temporary.Get(), oldStatus, rules);
    else
        GiveNewMode(name, temporary.Get(), rules);

    // fsync reports any write error; the file stays open until it has its
    // name, because an unnamed one can only be named through its descriptor.
    WriteContents(temporary.Get(), contents, name);
    if (::fsync(temporary.Get()) != 0) throw StreamWriteError(name, errno);
    if (temporary.Replace(target.name) != 0) throw CannotCreateFileError(name, errno);
    SyncFolder(folder);
}

}  // namespace pidstorage
