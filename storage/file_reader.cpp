#include <pidstorage/file_reader.h>

#include "file_errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

FileReader::FileReader(const std::string& name)
    : name_(name), path_(PathInCurrentDirectory(name)), fd_(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ < 0) throw CannotOpenFileError(name_, errno);
    struct stat status {};
    const int errnum = ::fstat(fd_, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    if (errnum != 0) {
        ::close(fd_);
        throw CannotOpenFileError(name_, errnum);
    }
    regular_ = S_ISREG(status.st_mode);
}

FileReader::~FileReader() { ::close(fd_); }

std::size_t FileReader::Read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd_, data, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw CannotOpenFileError(name_, errno);
    }
}

}  // namespace pidstorage
