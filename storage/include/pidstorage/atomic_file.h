// Replacing a file of the current directory so that no failure can cost its
// old contents: the parameter files and the exported chart both use it.
#pragma once

#include <pidstorage/file_contents.h>
#include <pidstorage/file_error.h>

#include <string>
#include <string_view>

namespace pidstorage {

// Replaces the contents of name (relative to the current directory) with
// bytes: a new file beside it is written and flushed to disk, then renamed over
// it. Until that rename the old file stays whole; whatever fails, the new file
// is removed again. While it is written it has no name, so even a process
// killed meanwhile leaves nothing behind (where the file system or a missing
// /proc rule that out, it has a temporary name from the start). A symbolic
// link stays a link and its target is replaced, except a link that another
// user planted in a sticky world-writable directory, which is refused. The
// new file keeps the old one's owner and mode, or gets those of any newly
// created file. A file we may write in a directory we may not add to is
// rewritten in place, its new size claimed on the disk before a byte changes;
// a device or FIFO in the file's place is written through.
//
// Throws EFileError: "Cannot create file" when the existing file may not be
// written (read-only, no access, locked, a directory) or the new file cannot be
// made, "Stream write error" when the bytes do not all reach the disk.
void SaveFileAtomically(const std::string& name, std::string_view bytes);

// The same for contents handed over a piece at a time; the file rewritten in
// place asks for them twice, first to claim their size on the disk.
void SaveFileAtomically(const std::string& name, const FileContents& contents);

}  // namespace pidstorage
