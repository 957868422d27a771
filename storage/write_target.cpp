#include "write_target.h"

#include "file_errors.h"
#include "shared_folder.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

namespace pidstorage {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// The components of path in order, without empty ones and ".".
std::deque<std::string> Components(const std::string& path) {
    std::deque<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start && path.compare(start, end - start, ".") != 0) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

FileHandle OpenFolder(int at, const char* path, const std::string& name) {
    FileHandle folder(::openat(at, path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.IsOpen()) throw CannotCreateFileError(name, errno);
    return folder;
}

FileHandle StartFolder(const std::string& path, const std::string& name) {
    return OpenFolder(AT_FDCWD, !path.empty() && path.front() == '/' ? "/" : ".", name);
}

struct stat StatusOf(int fd, const std::string& name) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw CannotCreateFileError(name, errno);
    return status;
}

std::string ReadLink(int folder, const std::string& link, const std::string& name) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, link.c_str(), text.data(), text.size());
        if (length < 0) throw CannotCreateFileError(name, errno);
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

bool InProc(int folder) {
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

WriteTarget FindWriteTarget(const std::string& name, LastLink last) {
    if (name.empty()) throw CannotCreateFileError(name, ENOENT);
    if (name.back() == '/') throw CannotCreateFileError(name, EISDIR);

    WriteTarget target{StartFolder(name, name), {}};
    std::deque<std::string> rest = Components(name);
    for (int hops = 0;;) {
        if (rest.empty()) throw CannotCreateFileError(name, EISDIR);
        const std::string part = std::move(rest.front());
        rest.pop_front();
        const bool lastPart = rest.empty();
        const int folder = target.folder.Get();
        if (part == "..") {
            target.folder = OpenFolder(folder, "..", name);
            continue;
        }

        struct stat status {};
        if (::fstatat(folder, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && lastPart) {
                target.name = part;
                return target;
            }
            throw CannotCreateFileError(name, errno);
        }

        if (S_ISLNK(status.st_mode) && !(lastPart && last == LastLink::Kept)) {
            if (++hops > kMaxLinkHops) throw CannotCreateFileError(name, ELOOP);
            if (IsPlanted(status.st_uid, StatusOf(folder, name))) throw CannotCreateFileError(name, EACCES);
            struct stat opened {};
            if (lastPart && InProc(folder) && ::fstatat(folder, part.c_str(), &opened, 0) == 0 &&
                !S_ISREG(opened.st_mode) && !S_ISDIR(opened.st_mode)) {
                target.name = part;
                target.exists = true;
                target.node = opened;
                target.descriptorLink = true;
                return target;
            }
            const std::string text = ReadLink(folder, part, name);
            if (text.empty()) throw CannotCreateFileError(name, ENOENT);
            std::deque<std::string> parts = Components(text);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (text.front() == '/') target.folder = StartFolder(text, name);
            if (rest.empty()) throw CannotCreateFileError(name, EISDIR);
            continue;
        }

        if (lastPart) {
            target.name = part;
            target.exists = true;
            target.node = status;
            return target;
        }
        // Should it have become a link since the look above, the open fails
        // rather than follow it.
        target.folder = OpenFolder(folder, part.c_str(), name);
    }
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pidstorage
