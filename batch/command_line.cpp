#include <pidbatch/command_line.h>

#include <pidstorage/parameter_files.h>

#include <QList>
#include <QString>

#include <algorithm>
#include <charconv>

namespace pidbatch {
namespace {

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
        if (AtEnd()) throw EUsageError(std::string(name) + " needs a value");
        return Take();
    }

private:
    std::span<const std::string> args_;
    std::size_t next_ = 0;
};

template <class T>
void SetOnce(std::optional<T>& slot, T value, std::string_view name) {
    if (slot) throw EUsageError(std::string(name) + " given twice");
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
    const auto fail = [&](const std::string& why) {
        return EUsageError(std::string(option) + ": " + why + " in '" + std::string(text) + "'");
    };
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) throw fail("no FILE:LINE");
    std::string_view file = text.substr(0, colon);
    if (file.ends_with(".txt")) file.remove_suffix(4);
    LineRef ref;
    if (file == "memo1") ref.box = Box::Memo1;
    else if (file == "memo3") ref.box = Box::Memo3;
    else if (file == "memo5") ref.box = Box::Memo5;
    else throw fail("FILE is not memo1, memo3 or memo5");
    const auto line = ParseCount(text.substr(colon + 1));
    if (!line) throw fail("LINE is not a line number");
    if (*line >= MaxBoxLines())
        throw fail("LINE is beyond the " + std::to_string(MaxBoxLines()) + " lines a box holds");
    ref.line = *line;
    return ref;
}

LineSetting ParseSetting(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) throw EUsageError("--set: no '=' in '" + value + "'");
    LineSetting setting{ParseLineRef(std::string_view(value).substr(0, equals), "--set"), value.substr(equals + 1)};
    if (setting.text.find_first_of("\r\n") != std::string::npos)
        throw EUsageError("--set: TEXT is one line; it may not hold a line break");
    return setting;
}

ImageRequest ParseImage(const std::string& file) {
    const QString suffix = QString::fromStdString(file).section(u'.', -1).toLower();
    const bool hasSuffix = file.find('.') != std::string::npos;
    if (hasSuffix && suffix == u"png") return {file, ImageFormat::Png};
    if (hasSuffix && suffix == u"bmp") return {file, ImageFormat::Bmp};
    throw EUsageError("--image: '" + file + "' does not end in .png or .bmp");
}

std::pair<int, int> ParseSize(const std::string& value) {
    const std::size_t x = value.find('x');
    const auto fail = [&] {
        return EUsageError("--size: '" + value + "' is not WxH with each side from 1 to " +
                           std::to_string(kMaxImageSide));
    };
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
    const QString text = QString::fromStdString(value);
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() != 1 || text.toStdString() != value)
        throw EUsageError("--decimal-separator: '" + value + "' is not one character");
    return codePoints.front();
}

// The sweep's parts, kept as text until the separator is known.
struct SweepText {
    LineRef where;
    std::string from, to, step;
};

SweepText ParseSweep(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) throw EUsageError("--sweep: no '=' in '" + value + "'");
    SweepText sweep{ParseLineRef(std::string_view(value).substr(0, equals), "--sweep"), {}, {}, {}};
    const std::string range = value.substr(equals + 1);
    const std::size_t first = range.find(':');
    const std::size_t second = first == std::string::npos ? first : range.find(':', first + 1);
    if (second == std::string::npos || range.find(':', second + 1) != std::string::npos)
        throw EUsageError("--sweep: '" + range + "' is not FROM:TO:STEP");
    sweep.from = range.substr(0, first);
    sweep.to = range.substr(first + 1, second - first - 1);
    sweep.step = range.substr(second + 1);
    return sweep;
}

}  // namespace

std::size_t MaxBoxLines() { return pidstorage::kMemoCapacity / 2; }

const char* BoxName(Box box) {
    switch (box) {
    case Box::Memo1: return "memo1";
    case Box::Memo3: return "memo3";
    case Box::Memo5: return "memo5";
    }
    return "";
}

bool AsksForCommandLine(std::span<const std::string> args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& arg) { return arg == "--batch" || arg == "--help"; });
}

CommandLine ParseCommandLine(std::span<const std::string> args, char32_t localeSeparator) {
    CommandLine command;
    if (!AsksForCommandLine(args)) return command;

    BatchOptions& options = command.batch;
    std::optional<char32_t> separator;
    std::optional<std::string> csv;
    std::optional<ImageRequest> image;
    std::optional<std::pair<int, int>> size;
    std::optional<SweepText> sweep;
    bool batch = false;
    Arguments arguments(args);
    while (!arguments.AtEnd()) {
        const std::string& arg = arguments.Take();
        if (arg == "--help") {
            command.mode = Mode::Help;
            return command;
        } else if (arg == "--batch") {
            batch = true;
        } else if (IsOption(arg, "--decimal-separator")) {
            SetOnce(separator, ParseSeparator(arguments.ValueOf(arg, "--decimal-separator")), "--decimal-separator");
        } else if (IsOption(arg, "--set")) {
            options.settings.push_back(ParseSetting(arguments.ValueOf(arg, "--set")));
        } else if (IsOption(arg, "--csv")) {
            SetOnce(csv, arguments.ValueOf(arg, "--csv"), "--csv");
            if (csv->empty()) throw EUsageError("--csv needs a file name, or - for standard output");
        } else if (arg == "--metrics") {
            if (options.metrics == MetricsFormat::None) options.metrics = MetricsFormat::Table;
        } else if (arg == "--json") {
            options.metrics = MetricsFormat::Json;
        } else if (IsOption(arg, "--image")) {
            SetOnce(image, ParseImage(arguments.ValueOf(arg, "--image")), "--image");
        } else if (IsOption(arg, "--size")) {
            SetOnce(size, ParseSize(arguments.ValueOf(arg, "--size")), "--size");
        } else if (IsOption(arg, "--sweep")) {
            SetOnce(sweep, ParseSweep(arguments.ValueOf(arg, "--sweep")), "--sweep");
        } else {
            throw EUsageError("unknown argument '" + arg + "'");
        }
    }
    if (!batch) throw EUsageError("the options need --batch");

    options.decimalSeparator = separator.value_or(localeSeparator);
    options.csvFile = std::move(csv);
    if (size && !image) throw EUsageError("--size needs --image");
    if (image && size) std::tie(image->width, image->height) = *size;
    options.image = std::move(image);
    if (options.csvFile == "-" && options.metrics != MetricsFormat::None)
        throw EUsageError("--csv - and --metrics/--json would both write to standard output");
    if (options.csvFile && options.image && *options.csvFile == options.image->file)
        throw EUsageError("--csv and --image name the same file");
    if (sweep) {
        if (options.csvFile || options.image) throw EUsageError("--sweep takes neither --csv nor --image");
        if (options.metrics != MetricsFormat::None)
            throw EUsageError("--sweep prints its own metrics rows; it takes neither --metrics nor --json");
        options.sweep = SweepRequest{
            sweep->where, DecimalRange::Parse(sweep->from, sweep->to, sweep->step, options.decimalSeparator,
                                               kMaxSweepValues)};
    }
    command.mode = Mode::Batch;
    return command;
}

}  // namespace pidbatch
