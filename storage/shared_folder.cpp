#include "shared_folder.h"

#include <unistd.h>

namespace pidstorage {

bool IsSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWGRP | S_IWOTH));
}

bool IsPlanted(uid_t owner, const struct stat& folder) {
    return IsSharedFolder(folder) && owner != ::geteuid() && owner != folder.st_uid;
}

}  // namespace pidstorage
