#include "option_values.h"

#include <pidanalysis/metrics.h>
#include <pidcore/real_syntax.h>
#include <pidstorage/parameter_file_names.h>
#include <pidtext/messages.h>
#include <pidtext/utf8.h>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace pidbatch {
namespace {

using pidtext::Message;

// The part after the last full stop, in ASCII lower case.
std::string Suffix(std::string_view file) {
    const std::size_t stop = file.rfind('.');
    if (stop == std::string_view::npos) return {};
    std::string suffix(file.substr(stop + 1));
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return suffix;
}

}  // namespace

std::optional<std::size_t> ParseCount(std::string_view digits) {
    std::size_t value = 0;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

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
    if (setting.text.find_first_of("\r\n") != std::string::npos) throw EUsageError(pidtext::kSetHoldsBreak);
    return setting;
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

std::optional<long double> ReadDecimal(std::string_view text, char32_t separator) {
    if (const std::optional<long double> value = pidcore::ParseReal(text, separator)) return value;
    return pidcore::ParseReal(text, U'.');
}

namespace {

MapAxisText ParseMapAxis(std::string_view text) {
    const std::size_t equals = text.find('=');
    MapAxisText axis{ParseLineRef(text.substr(0, equals), "--stability-map"), {}};
    if (axis.where.box == Box::Memo5) throw EUsageError(Message(pidtext::kMapNotALoop, {LineName(axis.where)}));
    if (axis.where.line >= 4) throw EUsageError(Message(pidtext::kMapLineNotAValue, {LineName(axis.where)}));
    if (equals == std::string_view::npos) return axis;
    const std::string_view range = text.substr(equals + 1);
    const std::size_t colon = range.find(':');
    if (colon == std::string_view::npos || range.find(':', colon + 1) != std::string_view::npos)
        throw EUsageError(Message(pidtext::kNotAMapRange, {range}));
    axis.range.emplace(range.substr(0, colon), range.substr(colon + 1));
    return axis;
}

MapAxisRequest MapAxisOf(const MapAxisText& text, char32_t separator) {
    MapAxisRequest axis{text.where.line, {}};
    if (!text.range) return axis;
    const auto& [lowText, highText] = *text.range;
    const std::optional<long double> low = ReadDecimal(lowText, separator);
    if (!low) throw EUsageError(Message(pidtext::kMapNotADecimal, {"LOW", lowText}));
    const std::optional<long double> high = ReadDecimal(highText, separator);
    if (!high) throw EUsageError(Message(pidtext::kMapNotADecimal, {"HIGH", highText}));
    if (!(*low < *high)) throw EUsageError(Message(pidtext::kMapHighNotAbove, {lowText + ':' + highText}));
    axis.range = MapRange{*low, *high};
    return axis;
}

}  // namespace

StabilityMapText ParseStabilityMap(const std::string& value) {
    // The second line's name ends the first axis: a range's numbers may
    // hold a comma, never "memo".
    const std::size_t second = value.find(",memo");
    if (second == std::string::npos) throw EUsageError(Message(pidtext::kNotAMap, {value}));
    const std::string_view text(value);
    StabilityMapText map{ParseMapAxis(text.substr(0, second)), ParseMapAxis(text.substr(second + 1))};
    if (map.x.where.box != map.y.where.box)
        throw EUsageError(Message(pidtext::kMapTwoLoops, {LineName(map.x.where), LineName(map.y.where)}));
    if (map.x.where.line == map.y.where.line)
        throw EUsageError(Message(pidtext::kMapOneLineTwice, {LineName(map.x.where)}));
    return map;
}

StabilityMapRequest StabilityMapOf(const StabilityMapText& text, char32_t separator) {
    return {text.x.where.box, MapAxisOf(text.x, separator), MapAxisOf(text.y, separator)};
}

Shard ParseShard(const std::string& value) {
    const std::size_t slash = value.find('/');
    const auto part = ParseCount(std::string_view(value).substr(0, std::min(slash, value.size())));
    const auto parts =
        slash == std::string::npos ? std::nullopt : ParseCount(std::string_view(value).substr(slash + 1));
    if (!part || !parts || *part < 1 || *part > *parts) throw EUsageError(Message(pidtext::kNotAShard, {value}));
    return {*part, *parts};
}

std::size_t ParseLevel(const std::string& value, std::size_t levels) {
    const auto level = ParseCount(value);
    if (!level || *level < 1 || *level > levels)
        throw EUsageError(Message(pidtext::kNotALevel, {value, std::to_string(levels)}));
    return *level;
}

long double ParseSettlingBand(const std::string& value, char32_t separator) {
    const auto band = pidanalysis::ReadSettlingBand(value, separator);
    if (!band) throw EUsageError(Message(pidtext::kNotABand, {"--settling-band", value}));
    return *band;
}

std::pair<long double, long double> ParseRiseLimits(const std::string& value, char32_t separator) {
    const auto limits = pidanalysis::ReadRiseLimits(value, separator);
    if (!limits) throw EUsageError(Message(pidtext::kNotRiseLimits, {"--rise-limits", value}));
    return *limits;
}

unsigned ParseJobs(const std::string& value) {
    const auto jobs = ParseCount(value);
    if (!jobs || *jobs < 1 || *jobs > kMaxJobs)
        throw EUsageError(Message(pidtext::kNotJobs, {value, std::to_string(kMaxJobs)}));
    return static_cast<unsigned>(*jobs);
}

}  // namespace pidbatch
