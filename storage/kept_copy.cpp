#include "kept_copy.h"

#include <pidstorage/atomic_file.h>
#include "file_errors.h"
#include "file_handle.h"
#include "link_target.h"
#include "temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace pidstorage {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kMaxAttempts = 100;

// The bytes of an open file from its start, read afresh on every call.
class OpenFileContents final : public FileContents {
public:
    OpenFileContents(const std::string& name, int fd) : name_(name), fd_(fd) {}

    void WriteTo(const PieceWriter& write) const override
    {
        std::array<char, kReadChunk> buffer;
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw CannotOpenFileError(name_, errno);
            if (got == 0)
                return;
            write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            offset += got;
        }
    }

private:
    const std::string& name_;
    int fd_;
};

// Gives the file name a second name, copy, replacing any file there: linked
// under a temporary name first, so that copy always names a whole file.
void LinkCopy(const std::string& name, const std::string& copy)
{
    const std::string stem = DirectoryOf(copy) + "/." + BaseNameOf(copy) + '-';
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string temporary = stem + RandomSuffix() + ".tmp";
        if (::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            throw CannotCreateFileError(copy, errno);
        }
        const int renamed = ::rename(temporary.c_str(), copy.c_str());
        const int errnum = errno;
        // Gone after a rename, except where copy already was this very file:
        // then the rename did nothing and the temporary name is left over.
        ::unlink(temporary.c_str());
        if (renamed != 0)
            throw CannotCreateFileError(copy, errnum);
        return;
    }
    throw CannotCreateFileError(copy, EEXIST);
}

}  // namespace

std::string KeptCopyName(const std::string& name)
{
    return name + '~';
}

void KeepCopy(const std::string& name)
{
    const std::string copy = KeptCopyName(name);
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return;
        throw CannotCreateFileError(copy, errno);
    }
    if (!S_ISREG(status.st_mode))
        return;

    FileHandle file(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.IsOpen()) {
        SaveFileAtomically(copy, OpenFileContents(name, file.Get()));
        return;
    }
    // A second name shares the file with the one the save is about to
    // replace: the save renames a new file over name, so the second name
    // keeps the old one. Only for a file that cannot be read, since a file
    // rewritten in place would change under both names.
    if (errno == EACCES || errno == EPERM) {
        LinkCopy(name, copy);
        return;
    }
    throw CannotCreateFileError(copy, errno);
}

}  // namespace pidstorage
