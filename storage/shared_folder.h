// The one rule for what another user may have planted where we write.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace pidstorage {

// Whether a folder is shared: sticky, and writable by others than its owner,
// its group (a team's folder of mode 3770) or everyone (/tmp).
bool IsSharedFolder(const struct stat& folder);

// Whether an entry that owner owns in folder may not be trusted with our
// output: in a shared folder only our own entries and those of the folder's
// owner are, so that a link, FIFO or device another user planted there
// cannot take our save. The kernel's rule for links (fs.protected_symlinks)
// and FIFOs (fs.protected_fifos=2), whatever the system's setting.
bool IsPlanted(uid_t owner, const struct stat& folder);

}  // namespace pidstorage
