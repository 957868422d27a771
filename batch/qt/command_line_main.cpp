#include <pidbatchqt/command_line_main.h>

#include "batch_run.h"

#include <pidbatch/command_line.h>
#include <pidbatch/help_text.h>
#include <pidbatch/standard_streams.h>
#include <pidtext/control_characters.h>
#include <pidtextqt/decimal_separator.h>

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <string>
#include <vector>

namespace pidbatchqt {

using namespace pidbatch;

namespace {

// Standard error carries the run's own messages: Qt's notes about its
// environment (no XDG_RUNTIME_DIR under cron or ssh, fonts) are not the
// script's concern. Only a critical one is passed on.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) PrintErrorLine(pidtext::EscapedControls(message.toStdString()));
}

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv) {
    // For the window as well: no file it opens may become its standard output.
    ReserveStandardStreams();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The window's start is left exactly as it is: not even the locale is read.
    if (IsWindowCommandLine(args)) return std::nullopt;
    // A write to a pipe whose reader is gone fails with EPIPE, which every
    // write checks and reports, instead of ending the program unheard.
    std::signal(SIGPIPE, SIG_IGN);
    qInstallMessageHandler(KeepQtQuiet);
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
            case Mode::Version:
                PrintOut(std::string(ProgramVersion()) + "\n");
                status = kExitCompleted;
                break;
            case Mode::Batch:
                status = RunBatch(command.batch);
                break;
        }
        FlushOut();
    } catch (const EUsageError& e) {
        PrintErrorLine(pidtext::EscapedControls(std::string("pidcompare: ") + e.what()));
        PrintErrorLine(kUsageText);
        status = kExitUsage;
    } catch (...) {
        PrintError(std::current_exception());
        status = kExitStopped;
    }
    if (status == kExitCompleted && OutputFailed()) status = kExitStopped;
    return status;
}

}  // namespace pidbatchqt
