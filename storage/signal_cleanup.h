// Temporary names that must not outlive the process when a signal ends it.
#pragma once

#include <string>

namespace pidstorage {

// Until Forget(folder, name), a SIGINT, SIGTERM or SIGHUP that would end the
// process first removes name from folder (an open directory, which must stay
// open until then). A signal the process ignores stays ignored, and one it
// handles is handed on to its handler after the removal. Holds a few names
// at once (a save has one); beyond that, or for a name longer than PATH_MAX,
// the name is not covered.
void RemoveOnSignal(int folder, const std::string& name);
void Forget(int folder, const std::string& name);

}  // namespace pidstorage
