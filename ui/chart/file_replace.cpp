/*
 * Replaces a file by writing a temporary one in the same directory and renaming it over the target
 * only after flush and close have succeeded, so the old content stays until then. TTemporaryFile
 * cleans up when a step throws.
 */
#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::string ErrorTextOf(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
    return s;
}

[[noreturn]] void ThrowCannotCreate(const std::string& path, int error) {
    throw EFCreateError("Cannot create file \"" + path + "\". " + SystemErrorText(error));
}

}  // namespace

std::string AbsoluteFilePath(const std::string& fileName) {
    if (!fileName.empty() && fileName.front() == '/') return fileName;
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer is too small, so it doubles; on other errors the name is
        // returned as given.
        if (errno != ERANGE) return fileName;
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data()) + "/" + fileName;
}

std::string SystemErrorText(int error) { return ErrorTextOf(std::strerror(error)); }

namespace {

// A temporary file that removes itself unless it was renamed into place.
struct TTemporaryFile {
    std::string path;
    int fd = -1;
    bool placed = false;

    ~TTemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!placed) ::unlink(path.c_str());
    }
};

}  // namespace

void WriteFileReplacing(const std::string& fileName, std::string_view bytes) {
    const std::string path = AbsoluteFilePath(fileName);

    // rename() would replace a file we may not write (it needs only the
    // directory's permission), so ask for write access to the target first.
    // The new file keeps the old one's permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t mode = 0666 & ~mask;
    // Without O_TRUNC the old content stays intact, and O_NONBLOCK keeps a FIFO from blocking the
    // open.
    const int existing = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (existing >= 0) {
        struct stat status {};
        if (::fstat(existing, &status) == 0) mode = status.st_mode & 07777;
        ::close(existing);
    } else if (errno != ENOENT) {
        ThrowCannotCreate(path, errno);
    }

    const std::size_t slash = path.rfind('/');
    // /a/b.bmp gives /a/.b.bmp.XXXXXX; mkostemp then writes the real name into path, which the
    // rename and the destructor use.
    TTemporaryFile temporary{path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX"};
    temporary.fd = ::mkostemp(temporary.path.data(), O_CLOEXEC);
    if (temporary.fd < 0) {
        temporary.placed = true;  // nothing was created
        ThrowCannotCreate(path, errno);
    }
    ::fchmod(temporary.fd, mode);  // mkstemp makes it private

    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(temporary.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure too, or the loop might never end.
        if (n <= 0) throw EWriteError("Stream write error");
        written += std::size_t(n);
    }
    // Takes the descriptor away from temporary, whose destructor would otherwise close it a second
    // time.
    const int fd = std::exchange(temporary.fd, -1);
    if (::fsync(fd) != 0) {
        ::close(fd);
        throw EWriteError("Stream write error");
    }
    // close can still report a delayed write error, so it comes before the rename.
    if (::close(fd) != 0) throw EWriteError("Stream write error");
    if (::rename(temporary.path.c_str(), path.c_str()) != 0) ThrowCannotCreate(path, errno);
    temporary.placed = true;
}
