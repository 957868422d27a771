// A batch run: the window's simulation on the parameter files, without a window.
#pragma once

#include <pidbatch/command_line.h>

namespace pidbatchqt {

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitStopped = 1;  // the run stopped with an error, or an output failed
inline constexpr int kExitUsage = 2;

// The program's name and version, as --version prints them.
const char* ProgramVersion();

// Runs the options in the current directory and returns the exit status.
// Throws pidbatch::EUsageError, before anything runs, for an output that
// names a parameter file.
int RunBatch(const pidbatch::BatchOptions& options);

}  // namespace pidbatchqt
