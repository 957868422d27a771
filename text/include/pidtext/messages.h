// The messages of every error the system reports, in one place: the window's
// error box and the command line say the same words. A %s stands for an
// argument that Message() puts in, in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace pidtext {

// A run that stops: a value that does not convert (the line exactly as read),
// an arithmetic fault, or the user's cancel.
inline constexpr char kNotAnInteger[] = "'%s' is not a valid integer value";
inline constexpr char kNotAReal[] = "'%s' is not a valid floating point value";
inline constexpr char kDivisionByZero[] = "Floating point division by zero";
inline constexpr char kInvalidOperation[] = "Invalid floating point operation";
inline constexpr char kOverflow[] = "Floating point overflow";
inline constexpr char kRunCancelled[] = "Run cancelled";

// Files: the path (a relative one joined to the current directory), then the
// operating system's text for the error.
inline constexpr char kCannotOpenFile[] = "Cannot open file \"%s\". %s";
inline constexpr char kCannotCreateFile[] = "Cannot create file \"%s\". %s";
inline constexpr char kStreamWriteError[] = "Stream write error in file \"%s\". %s";
inline constexpr char kStandardOutputWriteError[] = "Stream write error on standard output. %s";
inline constexpr char kCannotReplaceAtomically[] =
    "Cannot replace file \"%s\" atomically. %s in its folder; the old file is left as it was";
inline constexpr char kTextExceedsCapacity[] = "Text exceeds memo capacity";
// A parameter file too large for its box: the file, then the box's capacity.
inline constexpr char kFileExceedsCapacity[] =
    "Text exceeds memo capacity: file \"%s\" holds more than the %s KiB a value box takes";
// Reasons of our own, after a file's message, where the system's words would
// mislead ("Resource temporarily unavailable") or where it has none.
inline constexpr char kLockedByAnotherProgram[] = "Another program holds a lock on it";
inline constexpr char kIsAFifo[] = "It is a FIFO (a named pipe), not a regular file";
inline constexpr char kIsADevice[] = "It is a device, not a regular file";
inline constexpr char kIsASocket[] = "It is a socket, not a regular file";
// After the message of a parameter file that did not load and could not be
// kept: the file's name.
inline constexpr char kNotSavedUntilKept[] =
    "The parameters were not saved: %s did not load when the program started, and it is not replaced before its "
    "contents are kept";

// Memory and resources, and an error of no known kind.
inline constexpr char kOutOfMemory[] = "Out of memory";
// The same while the chart keeps a reference, whose points count too.
inline constexpr char kOutOfMemoryWithReference[] =
    "Out of memory. The reference kept on the chart holds points too: \"Clear reference\" in the chart's menu "
    "gives their memory back";
inline constexpr char kOutOfResources[] = "Out of system resources";
inline constexpr char kUnknownError[] = "An unknown error occurred";

// The command line's usage errors. An option that names a parameter line:
// the option, then the text it was given.
inline constexpr char kNeedsValue[] = "%s needs a value";
inline constexpr char kGivenTwice[] = "%s given twice";
inline constexpr char kUnknownArgument[] = "unknown argument '%s'";
inline constexpr char kNeedsBatch[] = "the options need --batch";
inline constexpr char kWindowOptionInBatch[] = "'%s' is an option of the window; --batch takes none";
inline constexpr char kNoEquals[] = "%s: no '=' in '%s'";
inline constexpr char kNoLineRef[] = "%s: no FILE:LINE in '%s'";
inline constexpr char kNotABox[] = "%s: FILE is not memo1, memo3 or memo5 in '%s'";
inline constexpr char kNotALine[] = "%s: LINE is not a line number in '%s'";
inline constexpr char kLineBeyondBox[] = "%s: LINE is beyond the %s lines a box holds in '%s'";
inline constexpr char kSetHoldsBreak[] = "--set: TEXT is one line; it may not hold a line break";
inline constexpr char kNotOneCharacter[] = "--decimal-separator: '%s' is not one character";
inline constexpr char kCsvNeedsName[] = "--csv needs a file name, or - for standard output";
inline constexpr char kEffortNeedsCsv[] = "--effort needs --csv";
inline constexpr char kHeaderCommentNeedsCsv[] = "--header-comment needs --csv";
inline constexpr char kNotAnImageFile[] = "--image: '%s' does not end in .png or .bmp";
inline constexpr char kNotASize[] = "--size: '%s' is not WxH with each side from 1 to %s";
inline constexpr char kSizeNeedsImage[] = "--size needs --image";
inline constexpr char kLegendNeedsImage[] = "--legend needs --image";
inline constexpr char kBothOnStandardOutput[] = "--csv - and --metrics/--json would both write to standard output";
inline constexpr char kCsvAndImageOneFile[] = "--csv and --image name the same file";
inline constexpr char kIsAParameterFile[] = "%s: '%s' is the parameter file %s";
inline constexpr char kSweepWithFiles[] = "--sweep takes neither --csv nor --image";
inline constexpr char kMetricsAndJson[] = "--metrics and --json print the same figures in two forms; give one of them";
inline constexpr char kSweepWithMetrics[] =
    "--sweep prints its own metrics rows; it takes neither --metrics nor --json";
inline constexpr char kNotARange[] = "--sweep: '%s' is not FROM:TO:STEP";
inline constexpr char kNotADecimal[] = "--sweep: %s '%s' is not a decimal number";
inline constexpr char kTooManyDigits[] = "--sweep: %s has more than %s significant digits";
inline constexpr char kTooFarApart[] = "--sweep: FROM, TO and STEP need more than %s digits side by side";
inline constexpr char kStepNotPositive[] = "--sweep: STEP must be positive";
inline constexpr char kToBelowFrom[] = "--sweep: TO is below FROM";
inline constexpr char kTooManyValues[] = "--sweep: more than %s values";
inline constexpr char kSweptTwice[] = "--sweep: line %s is swept twice";
inline constexpr char kTooManyRuns[] = "--sweep: the grid has more than %s runs";
inline constexpr char kNotAShard[] = "--shard: '%s' is not K/N with 1 <= K <= N";
inline constexpr char kShardNeedsSweep[] = "--shard needs --sweep";
inline constexpr char kNotALevel[] = "--level: '%s' is not a level number from 1 to %s";
inline constexpr char kLevelNeedsSweep[] = "--level needs --sweep";
// A setting of the level figures: the setting's name (an option, or the
// metrics window's label), then the text it was given.
inline constexpr char kNotABand[] = "%s: '%s' is not a percentage above 0 and below 100";
inline constexpr char kNotRiseLimits[] = "%s: '%s' is not A:B, two percentages with 0 <= A < B <= 100";
inline constexpr char kNeedsLevelFigures[] = "%s needs --metrics, --json or --level";
inline constexpr char kNotJobs[] = "--jobs: '%s' is not a number of processors from 1 to %s";
inline constexpr char kMergeNeedsParts[] = "--merge needs the files of the parts, part 1 first";
inline constexpr char kMergeNeedsSweep[] = "--merge needs the sweep's --sweep options";
inline constexpr char kMergeWithShard[] = "--merge takes every part of the sweep; it takes no --shard";
inline constexpr char kCsvAndStabilityOnStandardOutput[] =
    "--csv - and --stability would both write to standard output";
inline constexpr char kStabilityOnlyNeedsSweep[] =
    "--stability-only needs --sweep; without one, --stability alone runs nothing";
inline constexpr char kLevelWithStabilityOnly[] = "--level is of the runs' figures; --stability-only runs nothing";
// --stability-map: its text, a line as it names it ("memo3:0"), LOW or HIGH.
inline constexpr char kMapNeedsImage[] = "--stability-map needs --image, the file it draws into";
inline constexpr char kMapWithCsvOrSweep[] =
    "--stability-map draws into --image alone; it takes neither --csv nor --sweep";
inline constexpr char kMapWithLegend[] = "--legend is the chart's; the image of --stability-map has none";
inline constexpr char kNotAMap[] = "--stability-map: '%s' is not FILE:LINE[=LOW:HIGH],FILE:LINE[=LOW:HIGH]";
inline constexpr char kMapNotALoop[] =
    "--stability-map: %s holds no loop's value; the lines are of memo3 (normal PID) or memo1 (scaled PID)";
inline constexpr char kMapLineNotAValue[] =
    "--stability-map: %s is not one of its loop's values (lines 0 to 3: Kp, Ki, Kd, then Dt or Pot)";
inline constexpr char kMapTwoLoops[] =
    "--stability-map: %s and %s are of two controllers; give two lines of memo3 or two of memo1";
inline constexpr char kMapOneLineTwice[] = "--stability-map: both axes are %s; give two different lines";
inline constexpr char kNotAMapRange[] = "--stability-map: '%s' is not LOW:HIGH";
inline constexpr char kMapNotADecimal[] = "--stability-map: %s '%s' is not a decimal number of the extended range";
inline constexpr char kMapHighNotAbove[] = "--stability-map: HIGH is not above LOW in '%s'";

// A sweep's rows, and the parts --merge joins: a part's number, the number of
// parts, then the file (a relative one joined to the current directory).
inline constexpr char kRunsStopped[] = "%s of %s runs stopped; see the error column";
// The same of a sweep that does not simulate: rows with a value that does not
// convert.
inline constexpr char kValuesNotConverted[] = "%s of %s rows hold a value that does not convert; see the error column";
inline constexpr char kPartNotRead[] = "Part %s of %s: %s";
inline constexpr char kPartNotAFile[] = "Part %s of %s: \"%s\" is not a file, which --merge reads twice";
inline constexpr char kPartEmpty[] = "Part %s of %s: \"%s\" is empty";
inline constexpr char kPartOtherHeader[] = "Part %s of %s: \"%s\" does not start with this sweep's header";
inline constexpr char kPartShort[] = "Part %s of %s: \"%s\" is short: %s of its %s rows are whole";
inline constexpr char kPartLong[] = "Part %s of %s: \"%s\" holds more than its %s rows";
inline constexpr char kPartOtherRow[] = "Part %s of %s: \"%s\", line %s, is not this sweep's row for %s";

// The window's start-up box, after the message of the file that failed to
// load: the files not loaded and the names their contents will be kept under.
inline constexpr char kNotLoadedOne[] = "Not loaded: %s. The next save keeps its contents as %s in the same folder";
inline constexpr char kNotLoadedMany[] = "Not loaded: %s. The next save keeps their contents as %s in the same folder";

// pattern with each %s replaced by the next of arguments (a %s without an
// argument left out); arguments are put in as they are, never read as patterns.
std::string Message(std::string_view pattern, std::initializer_list<std::string_view> arguments = {});

}  // namespace pidtext
