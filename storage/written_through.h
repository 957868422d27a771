// Saving where a FIFO, a device or a socket stands in a file's place: such a
// file cannot be replaced, only written through.
#pragma once

#include "write_target.h"

#include <pidstorage/file_contents.h>

#include <string>

namespace pidstorage {

// Sends the contents through target's node (what name leads to), then closes
// it. Never locks it: a device such as /dev/null is shared by every process.
// Refuses one that another user planted in a shared folder ("Cannot create
// file", EACCES), as a planted link is refused. waitForReader: a FIFO waits
// for a reader to open it and to take the bytes; otherwise one without a
// reader, or a reader that does not take them all at once, fails the save
// instead of holding it up.
void WriteToSpecialFile(const std::string& name, const WriteTarget& target, const FileContents& contents,
                        bool waitForReader);

}  // namespace pidstorage
