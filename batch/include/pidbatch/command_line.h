// The program's command line: the window, the help text or a batch run, and
// the batch run's options.
#pragma once

#include <pidanalysis/metrics.h>
#include <pidbatch/decimal_range.h>
#include <pidstorage/parameter_file_names.h>

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pidbatch {

// A command line that does not say a valid thing; the message names the fault.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Box = pidstorage::Box;

// Line (from 0) of a value box's text.
struct LineRef {
    Box box = Box::Memo1;
    std::size_t line = 0;
};

// "memo3:0", as the options name a line.
std::string LineName(LineRef line);

// --set: the line's text for this run only.
struct LineSetting {
    LineRef where;
    std::string text;
};

enum class ImageFormat { Png, Bmp };

struct ImageRequest {
    std::string file;
    ImageFormat format = ImageFormat::Png;
    int width = 760;  // the window's chart at its design size
    int height = 558;
    bool legend = false;  // the legend and the X axis's title, as the window shows them
};

enum class MetricsFormat { None, Table, Json };

// One --sweep: a line and its values.
struct SweptLine {
    LineRef where;
    DecimalRange values;
};

// --shard K/N: the K-th (from 1) of N contiguous parts of a sweep's rows.
struct Shard {
    std::size_t part = 1;
    std::size_t parts = 1;
};

// What each row of a sweep holds besides its values.
enum class SweepFigures {
    Metrics,              // the run's metrics, then the error
    MetricsAndStability,  // --stability: the loops' six columns before the error
    StabilityOnly,        // --stability-only: the loops' columns, no run
};

// The runs of a sweep: the grid of all combinations of the lines' values, the
// first line's outermost, or the rows of one shard of it.
struct SweepRequest {
    std::vector<SweptLine> lines;
    Shard shard;
    std::optional<std::size_t> level;  // --level: from 1
    SweepFigures figures = SweepFigures::Metrics;
    // --settling-band, --rise-limits, --extended: for the level's figures.
    pidanalysis::MetricsSettings metricsSettings;

    std::size_t Runs() const;  // rows of the whole grid
    // The rows of shard, [first, end) of the whole grid's.
    std::size_t FirstRow() const;
    std::size_t EndRow() const;
    // Index into each line's values of row (of the whole grid).
    std::vector<std::size_t> ValuesOf(std::size_t row) const;
    // The texts row's values are written into their lines with (and into its
    // value columns).
    std::vector<std::string> ValueTexts(std::size_t row) const;
};

// One axis of --stability-map: a value of the loop (line 0 to 3 of its box)
// over [low, high], both finite, low < high; without a range, the map picks
// one around the loop's stable stretch.
struct MapRange {
    long double low = 0;
    long double high = 1;
};
struct MapAxisRequest {
    std::size_t line = 0;
    std::optional<MapRange> range;
};

// --stability-map: two values of one controller's loop (memo3's or memo1's),
// the first across, drawn into the --image file.
struct StabilityMapRequest {
    Box box = Box::Memo3;
    MapAxisRequest x, y;
};

struct BatchOptions {
    char32_t decimalSeparator = U'.';
    std::vector<LineSetting> settings;   // applied in this order
    std::optional<std::string> csvFile;  // "-" for standard output
    bool effort = false;                 // --effort: the table's u columns
    bool headerComment = false;          // --header-comment: the boxes' texts before the header
    // The run's metrics. With --stability, --json is the form of the loops'
    // figures instead: this is then None.
    MetricsFormat metrics = MetricsFormat::None;
    // --settling-band, --rise-limits, --extended.
    pidanalysis::MetricsSettings metricsSettings;
    // --stability without --sweep: the loops' figures as a table or JSON,
    // printed after the run's metrics; None without it.
    MetricsFormat stability = MetricsFormat::None;
    // The file the chart is drawn into, or with stabilityMap the map.
    std::optional<ImageRequest> image;
    std::optional<StabilityMapRequest> stabilityMap;
    std::optional<SweepRequest> sweep;
    // --merge: the files of the sweep's parts, part 1 first; empty without it.
    std::vector<std::string> mergeParts;
    std::optional<unsigned> jobs;  // --jobs: how many processors to keep busy
    bool quiet = false;            // no progress bar on a terminal
};

enum class Mode { Window, Help, Version, Batch };

struct CommandLine {
    Mode mode = Mode::Window;
    BatchOptions batch;  // for Mode::Batch
};

// The most lines a box's text can have: a full box of line breaks alone.
std::size_t MaxBoxLines();

// The most values one swept line takes, and the most runs of a grid.
inline constexpr std::size_t kMaxSweepValues = 1'000'000;
inline constexpr std::size_t kMaxSweepRuns = 1'000'000'000;

// The largest image width and height.
inline constexpr int kMaxImageSide = 10'000;

// The most processors --jobs asks for.
inline constexpr unsigned kMaxJobs = 4096;

// Whether the arguments after the program's name are the window's: none, or
// Qt's own options alone (those Qt 6 documents for QGuiApplication, X11 and
// QApplication, in the forms Qt takes them), which Qt reads. Anything
// else is the command line's to read: the help text, the version, a batch
// run or a usage error, never a window.
bool IsWindowCommandLine(std::span<const std::string> args);

// args: the arguments after the program's name. localeSeparator: the
// separator the values are read with unless --decimal-separator says
// otherwise. Throws EUsageError.
CommandLine ParseCommandLine(std::span<const std::string> args, char32_t localeSeparator);

}  // namespace pidbatch
