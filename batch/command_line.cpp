#include <pidbatch/command_line.h>

#include "option_values.h"
#include "window_options.h"

#include <pidanalysis/metrics.h>
#include <pidstorage/parameter_files.h>
#include <pidtext/messages.h>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace pidbatch {
namespace {

using pidtext::Message;

// What the arguments say, option by option, before their combinations are
// checked.
struct Given {
    std::optional<Mode> asked;  // --help, -h or --version: the first of them
    bool ours = false;          // any option of the command line's own
    bool batch = false;
    std::optional<std::string> windowOption;  // the first of Qt's options
    std::optional<char32_t> separator;
    std::vector<LineSetting> settings;
    std::optional<std::string> csv;
    bool effort = false;
    bool headerComment = false;
    MetricsFormat metrics = MetricsFormat::None;
    std::optional<ImageRequest> image;
    std::optional<std::pair<int, int>> size;
    bool legend = false;
    bool quiet = false;
    std::vector<SweepText> sweeps;
    std::optional<Shard> shard;
    std::optional<std::size_t> level;
    // The settings' texts, read once the separator is known.
    std::optional<std::string> settlingBand, riseLimits;
    bool extended = false;
    std::optional<unsigned> jobs;
    std::optional<std::vector<std::string>> merge;
    bool stability = false;
    bool stabilityOnly = false;
    std::optional<StabilityMapText> stabilityMap;
};

// What an option takes after its name.
enum class Takes {
    Nothing,
    Value,   // "--name=value" or "--name value", whatever the value looks like ("-", "-5")
    Values,  // as a value, and the arguments after it up to one that starts with "--"
};

// An option as the arguments give it.
struct Found {
    std::string_view name;
    std::vector<std::string> values;

    const std::string& Value() const { return values.front(); }
};

struct Option {
    std::string_view name;
    Takes takes;
    void (*set)(Given& given, const Found& found);
};

template <class T>
void SetOnce(std::optional<T>& slot, T value, std::string_view name) {
    if (slot) throw EUsageError(Message(pidtext::kGivenTwice, {name}));
    slot = std::move(value);
}

void SetMetrics(Given& given, MetricsFormat format) {
    if (given.metrics != MetricsFormat::None && given.metrics != format) throw EUsageError(pidtext::kMetricsAndJson);
    given.metrics = format;
}

// Every option of the command line's own, and what it sets.
constexpr Option kOptions[] = {
    {"--help", Takes::Nothing, [](Given& g, const Found&) { g.asked = Mode::Help; }},
    {"-h", Takes::Nothing, [](Given& g, const Found&) { g.asked = Mode::Help; }},
    {"--version", Takes::Nothing, [](Given& g, const Found&) { g.asked = Mode::Version; }},
    {"--batch", Takes::Nothing, [](Given& g, const Found&) { g.batch = true; }},
    {"--quiet", Takes::Nothing, [](Given& g, const Found&) { g.quiet = true; }},
    {"--decimal-separator", Takes::Value,
     [](Given& g, const Found& f) { SetOnce(g.separator, ParseSeparator(f.Value()), f.name); }},
    {"--set", Takes::Value, [](Given& g, const Found& f) { g.settings.push_back(ParseSetting(f.Value())); }},
    {"--csv", Takes::Value,
     [](Given& g, const Found& f) {
         SetOnce(g.csv, f.Value(), f.name);
         if (g.csv->empty()) throw EUsageError(pidtext::kCsvNeedsName);
     }},
    {"--effort", Takes::Nothing, [](Given& g, const Found&) { g.effort = true; }},
    {"--header-comment", Takes::Nothing, [](Given& g, const Found&) { g.headerComment = true; }},
    {"--metrics", Takes::Nothing, [](Given& g, const Found&) { SetMetrics(g, MetricsFormat::Table); }},
    {"--json", Takes::Nothing, [](Given& g, const Found&) { SetMetrics(g, MetricsFormat::Json); }},
    {"--image", Takes::Value, [](Given& g, const Found& f) { SetOnce(g.image, ParseImage(f.Value()), f.name); }},
    {"--size", Takes::Value, [](Given& g, const Found& f) { SetOnce(g.size, ParseSize(f.Value()), f.name); }},
    {"--legend", Takes::Nothing, [](Given& g, const Found&) { g.legend = true; }},
    {"--sweep", Takes::Value, [](Given& g, const Found& f) { g.sweeps.push_back(ParseSweep(f.Value())); }},
    {"--shard", Takes::Value, [](Given& g, const Found& f) { SetOnce(g.shard, ParseShard(f.Value()), f.name); }},
    {"--level", Takes::Value,
     [](Given& g, const Found& f) {
         SetOnce(g.level, ParseLevel(f.Value(), pidanalysis::MetricsAccumulator::kReportedLevels), f.name);
     }},
    {"--settling-band", Takes::Value, [](Given& g, const Found& f) { SetOnce(g.settlingBand, f.Value(), f.name); }},
    {"--rise-limits", Takes::Value, [](Given& g, const Found& f) { SetOnce(g.riseLimits, f.Value(), f.name); }},
    {"--extended", Takes::Nothing, [](Given& g, const Found&) { g.extended = true; }},
    {"--jobs", Takes::Value, [](Given& g, const Found& f) { SetOnce(g.jobs, ParseJobs(f.Value()), f.name); }},
    {"--stability", Takes::Nothing, [](Given& g, const Found&) { g.stability = true; }},
    {"--stability-only", Takes::Nothing, [](Given& g, const Found&) { g.stabilityOnly = true; }},
    {"--stability-map", Takes::Value,
     [](Given& g, const Found& f) { SetOnce(g.stabilityMap, ParseStabilityMap(f.Value()), f.name); }},
    {"--merge", Takes::Values,
     [](Given& g, const Found& f) {
         SetOnce(g.merge, f.values, f.name);
         if (g.merge->empty()) throw EUsageError(pidtext::kMergeNeedsParts);
     }},
};

const Option* FindOption(const std::string& arg) {
    const auto option = std::find_if(std::begin(kOptions), std::end(kOptions), [&arg](const Option& o) {
        return arg == o.name || (o.takes != Takes::Nothing && arg.starts_with(o.name) && arg.size() > o.name.size() &&
                                 arg[o.name.size()] == '=');
    });
    return option == std::end(kOptions) ? nullptr : option;
}

// Walks the arguments, taking each option's values.
class Arguments {
public:
    explicit Arguments(std::span<const std::string> args) : args_(args) {}

    bool AtEnd() const { return next_ == args_.size(); }
    const std::string& Take() { return args_[next_++]; }

    // What option, found as arg, takes.
    Found ValuesOf(const Option& option, const std::string& arg) {
        Found found{option.name, {}};
        const bool joined = arg.size() > option.name.size();
        if (option.takes == Takes::Value)
            found.values.push_back(joined ? arg.substr(option.name.size() + 1) : ValueAfter(option.name));
        if (option.takes == Takes::Values) {
            if (arg.size() > option.name.size() + 1) found.values.push_back(arg.substr(option.name.size() + 1));
            while (!AtEnd() && !args_[next_].starts_with("--")) found.values.push_back(Take());
        }
        return found;
    }

    // The argument after name, as its value.
    const std::string& ValueAfter(std::string_view name) {
        if (AtEnd()) throw EUsageError(Message(pidtext::kNeedsValue, {name}));
        return Take();
    }

private:
    std::span<const std::string> args_;
    std::size_t next_ = 0;
};

// Each argument read as an option of ours or of Qt's, until --help, -h or
// --version, which end the command line.
Given Walk(std::span<const std::string> args) {
    Given given;
    Arguments arguments(args);
    while (!arguments.AtEnd() && !given.asked) {
        const std::string& arg = arguments.Take();
        if (const Option* option = FindOption(arg)) {
            given.ours = true;
            option->set(given, arguments.ValuesOf(*option, arg));
        } else if (const std::optional<bool> takesNext = WindowOptionTakesNext(arg)) {
            if (*takesNext) arguments.ValueAfter(arg);
            if (!given.windowOption) given.windowOption = arg;
        } else {
            throw EUsageError(Message(pidtext::kUnknownArgument, {arg}));
        }
    }
    return given;
}

std::optional<ImageRequest> CheckedImage(Given& given) {
    if (given.size && !given.image) throw EUsageError(pidtext::kSizeNeedsImage);
    if (given.legend && !given.image) throw EUsageError(pidtext::kLegendNeedsImage);
    if (given.image && given.size) std::tie(given.image->width, given.image->height) = *given.size;
    if (given.image) given.image->legend = given.legend;
    return std::move(given.image);
}

void CheckOutputs(const Given& given, const BatchOptions& options) {
    if (options.csvFile == "-" && options.metrics != MetricsFormat::None)
        throw EUsageError(pidtext::kBothOnStandardOutput);
    if (options.csvFile == "-" && given.stability) throw EUsageError(pidtext::kCsvAndStabilityOnStandardOutput);
    if (options.csvFile && options.image && *options.csvFile == options.image->file)
        throw EUsageError(pidtext::kCsvAndImageOneFile);
}

// The map is drawn into the --image file instead of the chart.
void CheckStabilityMap(const Given& given) {
    if (!given.stabilityMap) return;
    if (!given.image) throw EUsageError(pidtext::kMapNeedsImage);
    if (given.csv || !given.sweeps.empty()) throw EUsageError(pidtext::kMapWithCsvOrSweep);
    if (given.legend) throw EUsageError(pidtext::kMapWithLegend);
}

// What goes with a sweep only, and what does not go with one.
void CheckSweepOptions(const Given& given, const BatchOptions& options) {
    const bool sweep = !given.sweeps.empty();
    if (given.shard && !sweep) throw EUsageError(pidtext::kShardNeedsSweep);
    if (given.level && !sweep) throw EUsageError(pidtext::kLevelNeedsSweep);
    if (given.merge && !sweep) throw EUsageError(pidtext::kMergeNeedsSweep);
    if (given.merge && given.shard) throw EUsageError(pidtext::kMergeWithShard);
    if (sweep && (options.csvFile || options.image)) throw EUsageError(pidtext::kSweepWithFiles);
    if (sweep && options.metrics != MetricsFormat::None) throw EUsageError(pidtext::kSweepWithMetrics);
    if (given.stabilityOnly && !sweep) throw EUsageError(pidtext::kStabilityOnlyNeedsSweep);
    if (given.stabilityOnly && given.level) throw EUsageError(pidtext::kLevelWithStabilityOnly);
}

SweepFigures FiguresOf(const Given& given) {
    if (given.stabilityOnly) return SweepFigures::StabilityOnly;
    return given.stability ? SweepFigures::MetricsAndStability : SweepFigures::Metrics;
}

// The level figures' settings read with separator; they go with the figures
// that have levels.
pidanalysis::MetricsSettings MetricsSettingsOf(const Given& given, MetricsFormat metrics, char32_t separator) {
    const bool levels = metrics != MetricsFormat::None || given.level;
    for (const auto& [set, name] :
         {std::pair{given.settlingBand.has_value(), "--settling-band"},
          std::pair{given.riseLimits.has_value(), "--rise-limits"}, std::pair{given.extended, "--extended"}})
        if (set && !levels) throw EUsageError(Message(pidtext::kNeedsLevelFigures, {name}));
    pidanalysis::MetricsSettings settings;
    if (given.settlingBand) settings.settlingBandPercent = ParseSettlingBand(*given.settlingBand, separator);
    if (given.riseLimits)
        std::tie(settings.riseLowPercent, settings.riseHighPercent) = ParseRiseLimits(*given.riseLimits, separator);
    settings.extended = given.extended;
    return settings;
}

// The sweep's lines with their values read with separator.
SweepRequest SweepOf(const Given& given, char32_t separator, const pidanalysis::MetricsSettings& settings) {
    SweepRequest request;
    std::size_t runs = 1;
    for (const SweepText& sweep : given.sweeps) {
        for (const SweptLine& before : request.lines)
            if (before.where.box == sweep.where.box && before.where.line == sweep.where.line)
                throw EUsageError(Message(pidtext::kSweptTwice, {LineName(sweep.where)}));
        request.lines.push_back(
            {sweep.where, DecimalRange::Parse(sweep.from, sweep.to, sweep.step, separator, kMaxSweepValues)});
        runs *= request.lines.back().values.Count();  // each at most 10^6, so no overflow before the check
        if (runs > kMaxSweepRuns) throw EUsageError(Message(pidtext::kTooManyRuns, {std::to_string(kMaxSweepRuns)}));
    }
    request.shard = given.shard.value_or(Shard{});
    request.level = given.level;
    request.figures = FiguresOf(given);
    request.metricsSettings = settings;
    return request;
}

// A batch run's options from what the arguments say, their combinations
// checked.
BatchOptions Checked(Given given, char32_t localeSeparator) {
    if (!given.batch) throw EUsageError(pidtext::kNeedsBatch);
    if (given.windowOption) throw EUsageError(Message(pidtext::kWindowOptionInBatch, {*given.windowOption}));
    BatchOptions options;
    options.decimalSeparator = given.separator.value_or(localeSeparator);
    options.settings = std::move(given.settings);
    if (given.effort && !given.csv) throw EUsageError(pidtext::kEffortNeedsCsv);
    if (given.headerComment && !given.csv) throw EUsageError(pidtext::kHeaderCommentNeedsCsv);
    options.csvFile = std::move(given.csv);
    options.effort = given.effort;
    options.headerComment = given.headerComment;
    options.metrics = given.metrics;
    CheckStabilityMap(given);
    options.image = CheckedImage(given);
    CheckOutputs(given, options);
    CheckSweepOptions(given, options);
    options.metricsSettings = MetricsSettingsOf(given, options.metrics, options.decimalSeparator);
    if (!given.sweeps.empty()) options.sweep = SweepOf(given, options.decimalSeparator, options.metricsSettings);
    if (given.stability && given.sweeps.empty()) {
        // --json names the form of the loops' figures, which then stand
        // alone on standard output as one JSON object; --metrics adds the
        // run's table before theirs.
        options.stability = options.metrics == MetricsFormat::Json ? MetricsFormat::Json : MetricsFormat::Table;
        if (options.metrics == MetricsFormat::Json) options.metrics = MetricsFormat::None;
    }
    if (given.stabilityMap) options.stabilityMap = StabilityMapOf(*given.stabilityMap, options.decimalSeparator);
    options.mergeParts = given.merge.value_or(std::vector<std::string>{});
    options.jobs = given.jobs;
    options.quiet = given.quiet;
    return options;
}

}  // namespace

std::string LineName(LineRef line) {
    const std::string_view file = pidstorage::ParameterFileName(line.box);
    return std::string(file.substr(0, file.rfind('.'))) + ':' + std::to_string(line.line);
}

std::size_t SweepRequest::Runs() const {
    std::size_t runs = 1;
    for (const SweptLine& line : lines) runs *= line.values.Count();
    return runs;
}

std::size_t SweepRequest::FirstRow() const {
    return static_cast<std::size_t>(static_cast<unsigned __int128>(Runs()) * (shard.part - 1) / shard.parts);
}

std::size_t SweepRequest::EndRow() const {
    return static_cast<std::size_t>(static_cast<unsigned __int128>(Runs()) * shard.part / shard.parts);
}

std::vector<std::size_t> SweepRequest::ValuesOf(std::size_t row) const {
    std::vector<std::size_t> indices(lines.size());
    for (std::size_t i = lines.size(); i-- > 0;) {
        indices[i] = row % lines[i].values.Count();
        row /= lines[i].values.Count();
    }
    return indices;
}

std::vector<std::string> SweepRequest::ValueTexts(std::size_t row) const {
    const std::vector<std::size_t> indices = ValuesOf(row);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < lines.size(); ++i) texts.push_back(lines[i].values.Text(indices[i]));
    return texts;
}

std::size_t MaxBoxLines() { return pidstorage::kMemoCapacity / 2; }

bool IsWindowCommandLine(std::span<const std::string> args) {
    try {
        const Given given = Walk(args);
        return !given.asked && !given.ours;
    } catch (const EUsageError&) {
        return false;
    }
}

CommandLine ParseCommandLine(std::span<const std::string> args, char32_t localeSeparator) {
    Given given = Walk(args);
    if (given.asked) return {*given.asked, {}};
    if (!given.ours) return {Mode::Window, {}};
    return {Mode::Batch, Checked(std::move(given), localeSeparator)};
}

}  // namespace pidbatch
