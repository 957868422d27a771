// Where a write to a path really lands when the path is a symbolic link.
#pragma once

#include <string>

namespace pidstorage {

// Follows name (relative to the current directory) through any chain of
// symbolic links to the path that is not a link, whether or not that path
// exists yet: a dangling link names the file to create. Throws
// "Cannot create file" for name when the chain cannot be followed, or when
// one of its links is another user's in a sticky world-writable directory.
std::string FinalLinkTarget(const std::string& name);

// The directory part of path ("." when it has none) and the last component.
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace pidstorage
