// Where a write to a path lands, every component of the path checked on the
// way.
#pragma once

#include "file_handle.h"

#include <sys/stat.h>

#include <string>

namespace pidstorage {

// The folder that holds what a path names, held open (O_PATH), and the name
// there: later steps of the save work in that very folder, whatever is
// renamed or planted on the way to it meanwhile.
struct WriteTarget {
    FileHandle folder;
    std::string name;  // one component, "." and ".." excepted
    bool exists = false;
    struct stat node {};  // what name is, not followed, when it exists
    // name is a link in /proc to what a process holds open (the pipe behind
    // /dev/stdout), which no path names: opened through the link, and node
    // is what it leads to.
    bool descriptorLink = false;
};

// What the last component is when it is a symbolic link: followed, or the
// target itself (a kept copy's name, where a link only means "taken").
enum class LastLink { Followed, Kept };

// Follows name (absolute, or relative to the current directory) component by
// component as the kernel would, through every symbolic link on the way, in
// any component: a dangling last link names the file to create. Throws
// "Cannot create file" for name when a component cannot be followed (missing,
// no folder, a loop, no access), when name ends in a folder, or when a link on
// the way is one another user planted in a shared folder (see IsPlanted).
WriteTarget FindWriteTarget(const std::string& name, LastLink last = LastLink::Followed);

// The last component of path, all of it when it has no "/".
std::string BaseNameOf(const std::string& path);

}  // namespace pidstorage
