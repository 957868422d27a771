// A file read from its start to its end a piece at a time, so that a large
// one (a sweep's part) is never held whole.
#pragma once

#include <cstddef>
#include <string>

namespace pidstorage {

// One reader per thread: not thread-safe.
class FileReader {
public:
    // Opens name, absolute or relative to the current directory. Throws
    // EFileError "Cannot open file" with the system's reason; a directory is
    // refused so too.
    explicit FileReader(const std::string& name);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Reads up to size bytes into data, waiting for them as a pipe makes it
    // wait; 0 at the end. A failed read throws as the opening does.
    std::size_t Read(char* data, std::size_t size);

    // The name as the messages show it: a relative one joined to the current
    // directory.
    const std::string& Path() const { return path_; }

    // Whether it is a regular file, which reads the same again (a pipe does not).
    bool IsRegularFile() const { return regular_; }

private:
    std::string name_;
    std::string path_;
    int fd_ = -1;
    bool regular_ = false;
};

}  // namespace pidstorage
