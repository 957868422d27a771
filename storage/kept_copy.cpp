#include "kept_copy.h"

#include "file_errors.h"
#include "file_handle.h"
#include "file_writing.h"
#include "temporary_file.h"
#include "write_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <string_view>

namespace pidstorage {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kMaxAttempts = 100;

// The bytes of an open file from its start, read afresh on every call.
class OpenFileContents final : public FileContents {
public:
    OpenFileContents(const std::string& name, int fd) : name_(name), fd_(fd) {}

    void WriteTo(const PieceWriter& write) const override {
        std::array<char, kReadChunk> buffer;
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(fd_, buffer.data(), buffer.size(), offset);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw CannotOpenFileError(name_, errno);
            if (got == 0) return;
            write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            offset += got;
        }
    }

private:
    const std::string& name_;
    int fd_;
};

std::string NumberedName(const std::string& base, unsigned long number) {
    return base + ".~" + std::to_string(number) + '~';
}

// N of an entry "<base>.~N~", 0 for any other entry.
unsigned long CopyNumber(std::string_view entry, std::string_view base) {
    if (!entry.starts_with(base)) return 0;
    entry.remove_prefix(base.size());
    if (entry.size() < 4 || !entry.starts_with(".~") || !entry.ends_with('~')) return 0;
    const std::string_view digits = entry.substr(2, entry.size() - 3);
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

// The highest N of the numbered copies of base in folder; 0 when there are
// none, or the folder cannot be read.
unsigned long HighestNumber(int folder, const std::string& base) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return 0;
    }
    unsigned long highest = 0;
    while (const dirent* entry = ::readdir(entries)) highest = std::max(highest, CopyNumber(entry->d_name, base));
    ::closedir(entries);
    return highest;
}

// The names a copy of base may take in folder, the next first.
class CopyNames {
public:
    CopyNames(int folder, const std::string& base) : base_(base), number_(HighestNumber(folder, base)) {
        struct stat status {};
        simple_ = number_ == 0 && ::fstatat(folder, (base + '~').c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
                  errno == ENOENT;
        number_ = std::max(number_, 1UL) + (simple_ ? 0 : 1);
    }

    std::string Current() const { return simple_ ? base_ + '~' : NumberedName(base_, number_); }

    // The one after Current(), which another file took.
    void Next() {
        if (simple_) simple_ = false;
        ++number_;
    }

private:
    std::string base_;
    unsigned long number_;
    bool simple_;
};

// The copy's name as the user gave the file's: in the same folder.
std::string Beside(const std::string& name, const std::string& copy) {
    return name.substr(0, name.size() - BaseNameOf(name).size()) + copy;
}

// Gives the written file its name, the next one free.
void NameCopy(TemporaryFile& copy, CopyNames& names, const std::string& name) {
    for (int attempt = 0;; ++attempt, names.Next()) {
        if (copy.Link(names.Current()) == 0) return;
        if (errno != EEXIST || attempt == kMaxAttempts)
            throw CannotCreateFileError(Beside(name, names.Current()), errno);
    }
}

// Gives the file name a second name beside it, the next one free.
void LinkCopy(const std::string& name, int folder, CopyNames& names) {
    for (int attempt = 0;; ++attempt, names.Next()) {
        if (::linkat(AT_FDCWD, name.c_str(), folder, names.Current().c_str(), AT_SYMLINK_FOLLOW) == 0) return;
        if (errno != EEXIST || attempt == kMaxAttempts)
            throw CannotCreateFileError(Beside(name, names.Current()), errno);
    }
}

}  // namespace

std::string NextKeptCopyName(const std::string& name) {
    try {
        const WriteTarget place = FindWriteTarget(name + '~', LastLink::Kept);
        return Beside(name, CopyNames(place.folder.Get(), BaseNameOf(name)).Current());
    } catch (const EFileError&) {
        return name + '~';
    }
}

void KeepCopy(const std::string& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        throw CannotCreateFileError(name + '~', errno);
    }
    if (!S_ISREG(status.st_mode)) return;

    const WriteTarget place = FindWriteTarget(name + '~', LastLink::Kept);
    const int folder = place.folder.Get();
    CopyNames names(folder, BaseNameOf(name));
    FileHandle file(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.IsOpen()) {
        TemporaryFile copy(folder, names.Current());
        if (!copy.IsOpen()) throw CannotCreateFileError(Beside(name, names.Current()), errno);
        const std::string shown = Beside(name, names.Current());
        WriteContents(copy.Get(), OpenFileContents(name, file.Get()), shown);
        if (::fsync(copy.Get()) != 0) throw StreamWriteError(shown, errno);
        NameCopy(copy, names, name);
        SyncFolder(folder);
        return;
    }
    // A second name shares the file with the one the save is about to
    // replace: the save renames a new file over name, so the second name
    // keeps the old one. Only for a file that cannot be read, since a file
    // rewritten in place would change under both names.
    if (errno == EACCES || errno == EPERM) {
        LinkCopy(name, folder, names);
        return;
    }
    throw CannotCreateFileError(Beside(name, names.Current()), errno);
}

}  // namespace pidstorage
