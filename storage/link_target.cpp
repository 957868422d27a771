#include "link_target.h"

#include "file_errors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pidstorage {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;

std::string ReadLink(const std::string& name, const std::string& link)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0)
            throw CannotCreateFileError(name, errno);
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

std::string FinalLinkTarget(const std::string& name)
{
    std::string path = name;
    for (int hops = 0;; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return path;
            throw CannotCreateFileError(name, errno);
        }
        if (!S_ISLNK(status.st_mode))
            return path;
        if (hops == kMaxLinkHops)
            throw CannotCreateFileError(name, ELOOP);
        if (IsPlanted(name, status.st_uid, DirectoryOf(path)))
            throw CannotCreateFileError(name, EACCES);
        const std::string target = ReadLink(name, path);
        path = !target.empty() && target.front() == '/' ? target : DirectoryOf(path) + '/' + target;
    }
}

bool IsPlanted(const std::string& name, uid_t owner, const std::string& directory)
{
    struct stat holder {};
    if (::stat(directory.c_str(), &holder) != 0)
        throw CannotCreateFileError(name, errno);
    const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    return shared && owner != ::geteuid() && owner != holder.st_uid;
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pidstorage
