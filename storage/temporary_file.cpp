#include "temporary_file.h"

#include "signal_cleanup.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace pidstorage {

namespace {

// Keeps the name within NAME_MAX however long the target's name is.
constexpr std::size_t kMaxBaseLength = 200;
constexpr int kMaxAttempts = 100;

// The name under which the kernel lets anyone link an open unnamed file.
// linkat's AT_EMPTY_PATH would spare /proc but needs CAP_DAC_READ_SEARCH on
// most kernels, so root and users would take different paths.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

std::string RandomSuffix() {
    std::random_device device;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<unsigned>(device()), static_cast<unsigned>(device()));
    return digits;
}

void SyncFolder(int folder) {
    const FileHandle handle(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.IsOpen()) ::fsync(handle.Get());
}

TemporaryFile::TemporaryFile(int folder, const std::string& baseName)
    : folder_(::fcntl(folder, F_DUPFD_CLOEXEC, 0)), stem_('.' + baseName.substr(0, kMaxBaseLength) + '-') {
    if (!folder_.IsOpen()) return;
    if (!CreateUnnamed()) CreateNamed();
}

TemporaryFile::~TemporaryFile() {
    if (named_) {
        const int saved = errno;
        ::unlinkat(folder_.Get(), path_.c_str(), 0);
        Unnamed();
        errno = saved;
    }
}

void TemporaryFile::Named() {
    named_ = true;
    RemoveOnSignal(folder_.Get(), path_);
}

void TemporaryFile::Unnamed() {
    named_ = false;
    Forget(folder_.Get(), path_);
}

bool TemporaryFile::CreateUnnamed() {
    file_ = FileHandle(::openat(folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file_.IsOpen()) {
        // Without O_TMPFILE support an old kernel opens the directory itself
        // (EISDIR) or rejects the flags, a file system says EOPNOTSUPP. Any
        // other error (EACCES above all) is the directory's answer and holds
        // for a named file just the same.
        return !(errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL);
    }
    struct stat status {};
    if (::stat(ProcPath(file_.Get()).c_str(), &status) != 0) {
        // No /proc: the file could never get a name.
        file_ = FileHandle();
        return false;
    }
    unnamed_ = true;
    return true;
}

void TemporaryFile::CreateNamed() {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        path_ = stem_ + RandomSuffix() + ".tmp";
        file_ = FileHandle(
            ::openat(folder_.Get(), path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file_.IsOpen()) {
            Named();
            return;
        }
        if (errno != EEXIST) return;
    }
}

int TemporaryFile::LinkUnder(const std::string& name) const {
    return ::linkat(AT_FDCWD, ProcPath(file_.Get()).c_str(), folder_.Get(), name.c_str(), AT_SYMLINK_FOLLOW);
}

int TemporaryFile::RenameOver(const std::string& target) {
    const int result = ::renameat(folder_.Get(), path_.c_str(), folder_.Get(), target.c_str());
    if (result == 0) Unnamed();
    return result;
}

int TemporaryFile::Replace(const std::string& target) {
    if (!unnamed_) return RenameOver(target);

    // Where no file is in the way, the complete file gets its name in one step.
    if (LinkUnder(target) == 0) return 0;
    if (errno != EEXIST) return -1;

    // A link cannot replace a file, a rename can: name the new file beside
    // the old one and rename it over at once. A SIGKILL between these two
    // calls leaves that temporary name behind, the one window left here.
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        path_ = stem_ + RandomSuffix() + ".tmp";
        if (LinkUnder(path_) == 0) {
            Named();
            return RenameOver(target);
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int TemporaryFile::Link(const std::string& target) {
    if (unnamed_) return LinkUnder(target);
    int result = ::renameat2(folder_.Get(), path_.c_str(), folder_.Get(), target.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system that cannot rename without replacing (NFS) can still
        // add a name only where none is.
        result = ::linkat(folder_.Get(), path_.c_str(), folder_.Get(), target.c_str(), 0);
        if (result == 0) ::unlinkat(folder_.Get(), path_.c_str(), 0);
    }
    if (result == 0) Unnamed();
    return result;
}

}  // namespace pidstorage
