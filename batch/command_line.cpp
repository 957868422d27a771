#include <pidbatch/command_line.h>

#include <pidanalysis/metrics.h>
#include <pidstorage/parameter_files.h>
#include <pidtext/messages.h>
#include <pidtext/utf8.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <tuple>

namespace pidbatch {
namespace {

using pidtext::Message;

bool IsOption(const std::string& arg, std::string_view name) {
    return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// Walks the arguments; an option's value is the rest of "--name=value" or the
// next argument, whatever it looks like ("-" and "-5" are values too).
class Arguments {
public:
    explicit Arguments(std::span<const std::string> args) : args_(args) {}

    bool AtEnd() const { return next_ == args_.size(); }
    const std::string& Take() { return args_[next_++]; }

    std::string ValueOf(const std::string& arg, std::string_view name) {
        if (arg.size() > name.size()) return arg.substr(name.size() + 1);
        if (AtEnd()) throw EUsageError(Message(pidtext::kNeedsValue, {name}));
        return Take();
    }

    // The value of "--name=value" and the arguments after arg up to the next
    // one that starts with "--".
    std::vector<std::string> ValuesUpToAnOption(const std::string& arg, std::string_view name) {
        std::vector<std::string> values;
        if (arg.size() > name.size() + 1) values.push_back(arg.substr(name.size() + 1));
        while (!AtEnd() && !args_[next_].starts_with("--")) values.push_back(Take());
        return values;
    }

private:
    std::span<const std::string> args_;
    std::size_t next_ = 0;
};

template <class T>
void SetOnce(std::optional<T>& slot, T value, std::string_view name) {
    if (slot) throw EUsageError(Message(pidtext::kGivenTwice, {name}));
    slot = std::move(value);
}

std::optional<std::size_t> ParseCount(std::string_view digits) {
    std::size_t value = 0;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// "memo3:0" (or "memo3.txt:0").
LineRef ParseLineRef(std::string_view text, std::string_view option) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) throw EUsageError(Message(pidtext::kNoLineRef, {option, text}));
    const std::string_view file = text.substr(0, colon);
    const auto box = std::find_if(std::begin(pidstorage::kBoxes), std::end(pidstorage::kBoxes), [&](Box b) {
        const std::string_view name = pidstorage::ParameterFileName(b);
        return file == name || file == name.substr(0, name.rfind('.'));
    });
    if (box == std::end(pidstorage::kBoxes)) throw EUsageError(Message(pidtext::kNotABox, {option, text}));
    LineRef ref;
    ref.box = *box;
    const auto line = ParseCount(text.substr(colon + 1));
    if (!line) throw EUsageError(Message(pidtext::kNotALine, {option, text}));
    if (*line >= MaxBoxLines())
        throw EUsageError(Message(pidtext::kLineBeyondBox, {option, std::to_string(MaxBoxLines()), text}));
    ref.line = *line;
    return ref;
}

LineSetting ParseSetting(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) throw EUsageError(Message(pidtext::kNoEquals, {"--set", value}));
    LineSetting setting{ParseLineRef(std::string_view(value).substr(0, equals), "--set"), value.substr(equals + 1)};
    if (setting.text.find_first_of("\r\n") != std::string::npos)
        throw EUsageError(pidtext::kSetHoldsBreak);
    return setting;
}

// The part after the last full stop, in ASCII lower case.
std::string Suffix(std::string_view file) {
    const std::size_t stop = file.rfind('.');
    if (stop == std::string_view::npos) return {};
    std::string suffix(file.substr(stop + 1));
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return suffix;
}

ImageRequest ParseImage(const std::string& file) {
    const std::string suffix = Suffix(file);
    if (suffix == "png") return {file, ImageFormat::Png};
    if (suffix == "bmp") return {file, ImageFormat::Bmp};
    throw EUsageError(Message(pidtext::kNotAnImageFile, {file}));
}

std::pair<int, int> ParseSize(const std::string& value) {
    const std::size_t x = value.find('x');
    const auto fail = [&] { return EUsageError(Message(pidtext::kNotASize, {value, std::to_string(kMaxImageSide)})); };
    if (x == std::string::npos) throw fail();
    const auto width = ParseCount(std::string_view(value).substr(0, x));
    const auto height = ParseCount(std::string_view(value).substr(x + 1));
    const auto fits = [](std::optional<std::size_t> side) {
        return side && *side >= 1 && *side <= static_cast<std::size_t>(kMaxImageSide);
    };
    if (!fits(width) || !fits(height)) throw fail();
    return {static_cast<int>(*width), static_cast<int>(*height)};
}

char32_t ParseSeparator(const std::string& value) {
    if (value.empty() || pidtext::FirstSequence(value).length != value.size())
        throw EUsageError(Message(pidtext::kNotOneCharacter, {value}));
    return pidtext::FirstSequence(value).codePoint;
}

// The sweep's parts, kept as text until the separator is known.
struct SweepText {
    LineRef where;
    std::string from, to, step;
};

SweepText ParseSweep(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) throw EUsageError(Message(pidtext::kNoEquals, {"--sweep", value}));
    SweepText sweep{ParseLineRef(std::string_view(value).substr(0, equals), "--sweep"), {}, {}, {}};
    const std::string range = value.substr(equals + 1);
    const std::size_t first = range.find(':');
    const std::size_t second = first == std::string::npos ? first : range.find(':', first + 1);
    if (second == std::string::npos || range.find(':', second + 1) != std::string::npos)
        throw EUsageError(Message(pidtext::kNotARange, {range}));
    sweep.from = range.substr(0, first);
    sweep.to = range.substr(first + 1, second - first - 1);
    sweep.step = range.substr(second + 1);
    return sweep;
}

// "K/N".
Shard ParseShard(const std::string& value) {
    const std::size_t slash = value.find('/');
    const auto part = ParseCount(std::string_view(value).substr(0, std::min(slash, value.size())));
    const auto parts = slash == std::string::npos ? std::nullopt : ParseCount(std::string_view(value).substr(slash + 1));
    if (!part || !parts || *part < 1 || *part > *parts) throw EUsageError(Message(pidtext::kNotAShard, {value}));
    return {*part, *parts};
}

std::size_t ParseLevel(const std::string& value, std::size_t levels) {
    const auto level = ParseCount(value);
    if (!level || *level < 1 || *level > levels)
        throw EUsageError(Message(pidtext::kNotALevel, {value, std::to_string(levels)}));
    return *level;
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

bool AsksForCommandLine(std::span<const std::string> args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg.starts_with("--"); });
}

CommandLine ParseCommandLine(std::span<const std::string> args, char32_t localeSeparator) {
    CommandLine command;
    if (!AsksForCommandLine(args)) return command;

    BatchOptions& options = command.batch;
    std::optional<char32_t> separator;
    std::optional<std::string> csv;
    std::optional<ImageRequest> image;
    std::optional<std::pair<int, int>> size;
    bool legend = false;
    std::vector<SweepText> sweeps;
    std::optional<Shard> shard;
    std::optional<std::size_t> level;
    bool batch = false;
    Arguments arguments(args);
    while (!arguments.AtEnd()) {
        const std::string& arg = arguments.Take();
        if (arg == "--help") {
            command.mode = Mode::Help;
            return command;
        } else if (arg == "--version") {
            command.mode = Mode::Version;
            return command;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--batch") {
            batch = true;
        } else if (IsOption(arg, "--decimal-separator")) {
            SetOnce(separator, ParseSeparator(arguments.ValueOf(arg, "--decimal-separator")), "--decimal-separator");
        } else if (IsOption(arg, "--set")) {
            options.settings.push_back(ParseSetting(arguments.ValueOf(arg, "--set")));
        } else if (IsOption(arg, "--csv")) {
            SetOnce(csv, arguments.ValueOf(arg, "--csv"), "--csv");
            if (csv->empty()) throw EUsageError(pidtext::kCsvNeedsName);
        } else if (arg == "--metrics" || arg == "--json") {
            const MetricsFormat format = arg == "--json" ? MetricsFormat::Json : MetricsFormat::Table;
            if (options.metrics != MetricsFormat::None && options.metrics != format)
                throw EUsageError(pidtext::kMetricsAndJson);
            options.metrics = format;
        } else if (IsOption(arg, "--image")) {
            SetOnce(image, ParseImage(arguments.ValueOf(arg, "--image")), "--image");
        } else if (IsOption(arg, "--size")) {
            SetOnce(size, ParseSize(arguments.ValueOf(arg, "--size")), "--size");
        } else if (arg == "--legend") {
            legend = true;
        } else if (IsOption(arg, "--sweep")) {
            sweeps.push_back(ParseSweep(arguments.ValueOf(arg, "--sweep")));
        } else if (IsOption(arg, "--shard")) {
            SetOnce(shard, ParseShard(arguments.ValueOf(arg, "--shard")), "--shard");
        } else if (IsOption(arg, "--level")) {
            SetOnce(level, ParseLevel(arguments.ValueOf(arg, "--level"), pidanalysis::MetricsAccumulator::kReportedLevels),
                    "--level");
        } else if (IsOption(arg, "--merge")) {
            if (!options.mergeParts.empty()) throw EUsageError(Message(pidtext::kGivenTwice, {"--merge"}));
            options.mergeParts = arguments.ValuesUpToAnOption(arg, "--merge");
            if (options.mergeParts.empty()) throw EUsageError(pidtext::kMergeNeedsParts);
        } else {
            throw EUsageError(Message(pidtext::kUnknownArgument, {arg}));
        }
    }
    if (!batch) throw EUsageError(pidtext::kNeedsBatch);

    options.decimalSeparator = separator.value_or(localeSeparator);
    options.csvFile = std::move(csv);
    if (size && !image) throw EUsageError(pidtext::kSizeNeedsImage);
    if (legend && !image) throw EUsageError(pidtext::kLegendNeedsImage);
    if (image && size) std::tie(image->width, image->height) = *size;
    if (image) image->legend = legend;
    options.image = std::move(image);
    if (options.csvFile == "-" && options.metrics != MetricsFormat::None)
        throw EUsageError(pidtext::kBothOnStandardOutput);
    if (options.csvFile && options.image && *options.csvFile == options.image->file)
        throw EUsageError(pidtext::kCsvAndImageOneFile);
    if (shard && sweeps.empty()) throw EUsageError(pidtext::kShardNeedsSweep);
    if (level && sweeps.empty()) throw EUsageError(pidtext::kLevelNeedsSweep);
    if (!options.mergeParts.empty() && sweeps.empty()) throw EUsageError(pidtext::kMergeNeedsSweep);
    if (!options.mergeParts.empty() && shard) throw EUsageError(pidtext::kMergeWithShard);
    if (!sweeps.empty()) {
        if (options.csvFile || options.image) throw EUsageError(pidtext::kSweepWithFiles);
        if (options.metrics != MetricsFormat::None) throw EUsageError(pidtext::kSweepWithMetrics);
        SweepRequest request;
        std::size_t runs = 1;
        for (const SweepText& sweep : sweeps) {
            for (const SweptLine& before : request.lines)
                if (before.where.box == sweep.where.box && before.where.line == sweep.where.line)
                    throw EUsageError(Message(pidtext::kSweptTwice, {LineName(sweep.where)}));
            request.lines.push_back({sweep.where, DecimalRange::Parse(sweep.from, sweep.to, sweep.step,
                                                                      options.decimalSeparator, kMaxSweepValues)});
            runs *= request.lines.back().values.Count();  // each at most 10^6, so no overflow before the check
            if (runs > kMaxSweepRuns)
                throw EUsageError(Message(pidtext::kTooManyRuns, {std::to_string(kMaxSweepRuns)}));
        }
        request.shard = shard.value_or(Shard{});
        request.level = level;
        options.sweep = std::move(request);
    }
    command.mode = Mode::Batch;
    return command;
}

}  // namespace pidbatch
