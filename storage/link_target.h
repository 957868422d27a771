// Where a write to a path really lands when the path is a symbolic link.
#pragma once

#include <sys/types.h>

#include <string>

namespace pidstorage {

// Follows name (relative to the current directory) through any chain of
// symbolic links to the path that is not a link, whether or not that path
// exists yet: a dangling link names the file to create. Throws
// "Cannot create file" for name when the chain cannot be followed, or when
// one of its links is another user's in a sticky world-writable directory.
std::string FinalLinkTarget(const std::string& name);

// Whether an entry of directory that owner owns may not be trusted with our
// output: the kernel's rule for links (fs.protected_symlinks) and FIFOs
// (fs.protected_fifos), whatever the system's setting. In a sticky
// world-writable directory (/tmp) only our own entries and those of the
// directory's owner are trusted, so that a link, FIFO or device another user
// planted there cannot take our save. Throws "Cannot create file" for name
// when directory cannot be examined.
bool IsPlanted(const std::string& name, uid_t owner, const std::string& directory);

// The directory part of path ("." when it has none) and the last component.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace pidstorage
