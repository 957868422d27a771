#include "temporary_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace pidstorage {

namespace {

// Keeps the name within NAME_MAX however long the target's name is.
constexpr std::size_t kMaxBaseLength = 200;
constexpr int kMaxAttempts = 100;

std::string RandomSuffix()
{
    std::random_device device;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08x%08x", static_cast<unsigned>(device()),
                  static_cast<unsigned>(device()));
    return digits;
}

}  // namespace

TTemporaryFile::TTemporaryFile(const std::string& directory, const std::string& baseName)
{
    const std::string stem = directory + "/." + baseName.substr(0, kMaxBaseLength) + '-';
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        path_ = stem + RandomSuffix() + ".tmp";
        file_ = TFileHandle(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file_.IsOpen()) {
            created_ = true;
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

TTemporaryFile::~TTemporaryFile()
{
    if (created_ && !replaced_) {
        const int saved = errno;
        ::unlink(path_.c_str());
        errno = saved;
    }
}

int TTemporaryFile::Replace(const std::string& target)
{
    const int result = ::rename(path_.c_str(), target.c_str());
    replaced_ = result == 0;
    return result;
}

}  // namespace pidstorage
