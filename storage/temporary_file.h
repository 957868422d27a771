// A new, uniquely named file beside the one it is to replace.
#pragma once

#include "file_handle.h"

#include <string>

namespace pidstorage {

// Removed again on destruction unless it has replaced its target.
class TTemporaryFile {
public:
    // Creates "<directory>/.<baseName>-<random>.tmp" exclusively, with the
    // mode any new file gets (0666 less the umask). On failure IsOpen() is
    // false and errno tells why.
    TTemporaryFile(const std::string& directory, const std::string& baseName);
    ~TTemporaryFile();
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    int Get() const { return file_.Get(); }
    int Close() { return file_.Close(); }

    // rename() over target; returns its result with errno set on failure.
    int Replace(const std::string& target);

private:
    std::string path_;
    TFileHandle file_;
    bool created_ = false;
    bool replaced_ = false;
};

}  // namespace pidstorage
