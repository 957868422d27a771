// Temporary names that must not outlive the process when a signal ends it.
#pragma once

#include <string>

namespace pidstorage {

// Until Forget(path), a SIGINT, SIGTERM or SIGHUP that would end the process
// first removes path. A signal the process ignores stays ignored, and one it
// handles is handed on to its handler after the removal. Holds a few names
// at once (a save has one); beyond that, or for a path longer than PATH_MAX,
// the name is not covered.
void RemoveOnSignal(const std::string& path);
void Forget(const std::string& path);

}  // namespace pidstorage
