// The previous contents of a file kept beside it before a save replaces
// contents that the user never saw, each under a name of its own: no copy
// ever replaces one kept before.
#pragma once

#include <string>

namespace pidstorage {

// The name the next copy of name gets, as things stand: name with "~"
// appended where neither that nor any numbered copy exists; otherwise
// "<name>.~N~", N one above the highest number there, or 2 when only
// "<name>~" is (the scheme of GNU's numbered backups, so that the copies sort
// by age and tools that know it, such as Emacs and cp, read them alike).
// Never throws: where the folder cannot be looked into, name with "~".
std::string NextKeptCopyName(const std::string& name);

// Keeps the bytes of the regular file name (relative to the current
// directory; a symbolic link is followed) under the next copy's name, which
// is created, never replaced: should another file take it first, the next
// number serves. A file we may not read but may link keeps its bytes as a
// second name of the same file. Nothing to do when name is no regular file.
// Throws "Cannot create file" for the copy when the bytes cannot be kept.
void KeepCopy(const std::string& name);

}  // namespace pidstorage
