// The program's command-line runs: --help and --batch.
#pragma once

#include <optional>

namespace pidbatchqt {

// Runs the command line when it asks for the help text or a batch run and
// returns the exit status; nothing when it is the window's command line.
std::optional<int> RunCommandLine(int argc, char** argv);

}  // namespace pidbatchqt
