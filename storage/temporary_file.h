// The new contents of a file, written beside it and named only when complete.
#pragma once

#include "file_handle.h"

#include <string>

namespace pidstorage {

// Sixteen random hexadecimal digits, for names no other file has.
std::string RandomSuffix();

// Makes a name given in folder durable. The name is there already and
// whichever file it names is whole, so a folder that cannot be flushed is no
// failure.
void SyncFolder(int folder);

class TemporaryFile {
public:
    // Creates a file without a name in folder (an open directory, O_PATH
    // will do), so that a process killed while writing it leaves nothing
    // behind. Where the kernel or the file system cannot make one, or /proc
    // is missing, creates ".<baseName>-<random>.tmp" there exclusively
    // instead. Either has the mode any new file gets (0666 less the umask).
    // On failure IsOpen() is false and errno tells why.
    TemporaryFile(int folder, const std::string& baseName);
    // Removes any name the file still has unless it has replaced its target.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    int Get() const { return file_.Get(); }

    // Gives the written and flushed file the name target in the folder,
    // replacing any file there. Returns 0, or -1 with errno set.
    int Replace(const std::string& target);
    // The same where target must not exist yet: fails with EEXIST, changing
    // nothing, when it does.
    int Link(const std::string& target);

private:
    // False when only a named file can serve here.
    bool CreateUnnamed();
    void CreateNamed();
    int LinkUnder(const std::string& name) const;
    int RenameOver(const std::string& target);
    void Named();
    void Unnamed();

    FileHandle folder_;  // a copy of the caller's, for the signal handler too
    std::string stem_;   // ".<baseName>-": temporary names start so
    std::string path_;   // the temporary name the file has in folder_, if any
    FileHandle file_;
    bool unnamed_ = false;  // created without a name, reachable through /proc
    bool named_ = false;    // path_ exists and must go unless renamed
};

}  // namespace pidstorage
