#include "written_through.h"

#include "file_errors.h"
#include "file_handle.h"
#include "file_writing.h"
#include "shared_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

bool SameNode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void WriteToSpecialFile(const std::string& name, const WriteTarget& target, const FileContents& contents,
                        bool waitForReader) {
    const int folder = target.folder.Get();
    // What a process holds open behind a link in /proc (a pipe) sits in no
    // folder anyone else could plant it in.
    if (!target.descriptorLink) {
        struct stat holder {};
        if (::fstat(folder, &holder) != 0) throw CannotCreateFileError(name, errno);
        if (IsPlanted(target.node.st_uid, holder)) throw CannotCreateFileError(name, EACCES);
    }

    const int blocking = waitForReader ? 0 : O_NONBLOCK;
    const int following = target.descriptorLink ? 0 : O_NOFOLLOW;
    FileHandle file(::openat(folder, target.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | blocking | following));
    if (!file.IsOpen()) throw CannotCreateFileError(name, errno);
    // Whatever was checked is what gets the bytes: a regular file or another
    // node put in its place meanwhile is not written.
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0) throw CannotCreateFileError(name, errno);
    if (!SameNode(opened, target.node) || S_ISREG(opened.st_mode)) throw CannotCreateFileError(name, EAGAIN);

    WriteContents(file.Get(), contents, name);
    if (file.Close() != 0) throw StreamWriteError(name, errno);
}

}  // namespace pidstorage
