// The new contents of a file, written beside it and named only when complete.
#pragma once

#include "file_handle.h"

#include <string>

namespace pidstorage {

// Sixteen random hexadecimal digits, for names no other file has.
std::string RandomSuffix();

class TemporaryFile {
public:
    // Creates a file without a name in directory, so that a process killed
    // while writing it leaves nothing behind. Where the kernel or the file
    // system cannot make one, or /proc is missing, creates
    // "<directory>/.<baseName>-<random>.tmp" exclusively instead. Either has
    // the mode any new file gets (0666 less the umask). On failure IsOpen()
    // is false and errno tells why.
    TemporaryFile(const std::string& directory, const std::string& baseName);
    // Removes any name the file still has unless it has replaced its target.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    int Get() const { return file_.Get(); }

    // Gives the written and flushed file the name target, in the same
    // directory, replacing any file there. Returns 0, or -1 with errno set.
    int Replace(const std::string& target);

private:
    // False when only a named file can serve here.
    bool CreateUnnamed(const std::string& directory);
    void CreateNamed();
    int LinkUnder(const std::string& path) const;
    int RenameOver(const std::string& target);

    std::string stem_;  // "<directory>/.<baseName>-": temporary names start so
    std::string path_;  // the temporary name the file has, if any
    FileHandle file_;
    bool unnamed_ = false;  // created without a name, reachable through /proc
    bool named_ = false;    // path_ exists and must go unless renamed
};

}  // namespace pidstorage
