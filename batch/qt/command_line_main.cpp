#include <pidbatchqt/command_line_main.h>

#include "batch_run.h"

#include <pidbatch/command_line.h>
#include <pidbatch/help_text.h>
#include <pidbatch/standard_streams.h>
#include <pidtextqt/decimal_separator.h>

#include <QLocale>

#include <cstdio>
#include <string>
#include <vector>

namespace pidbatchqt {

using namespace pidbatch;

std::optional<int> RunCommandLine(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The window's start is left exactly as it is: not even the locale is read.
    if (!AsksForCommandLine(args)) return std::nullopt;
    int status = kExitStopped;
    try {
        // The separator as the window reads it from the user's locale.
        const CommandLine command = ParseCommandLine(args, pidtextqt::DecimalSeparatorOf(QLocale::system()));
        switch (command.mode) {
        case Mode::Window:
            return std::nullopt;
        case Mode::Help:
            PrintOut(kHelpText);
            status = kExitCompleted;
            break;
        case Mode::Batch:
            status = RunBatch(command.batch);
            break;
        }
    } catch (const EUsageError& e) {
        PrintErrorLine(std::string("pidcompare: ") + e.what());
        PrintErrorLine(kUsageText);
        status = kExitUsage;
    } catch (...) {
        PrintError(std::current_exception());
        status = kExitStopped;
    }
    std::fflush(stdout);
    return status;
}

}  // namespace pidbatchqt
