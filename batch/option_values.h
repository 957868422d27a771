// Each option's value read from its text: one function per kind of value.
// Each throws EUsageError naming the option and the fault.
#pragma once

#include <pidbatch/command_line.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pidbatch {

// Decimal digits alone, as a count; nothing for any other text or one too large.
std::optional<std::size_t> ParseCount(std::string_view digits);

// "memo3:0" (or "memo3.txt:0"), for option.
LineRef ParseLineRef(std::string_view text, std::string_view option);

// --set FILE:LINE=TEXT.
LineSetting ParseSetting(const std::string& value);

// --image FILE: its format from its suffix.
ImageRequest ParseImage(const std::string& file);

// --size WxH.
std::pair<int, int> ParseSize(const std::string& value);

// --decimal-separator C: one UTF-8 character.
char32_t ParseSeparator(const std::string& value);

// --sweep FILE:LINE=FROM:TO:STEP, its numbers kept as text until the
// separator is known.
struct SweepText {
    LineRef where;
    std::string from, to, step;
};
SweepText ParseSweep(const std::string& value);

// A number read as DecimalRange::Parse reads FROM, TO and STEP, with
// separator or a full stop, and converted as a value box's real is
// (pidcore::ParseReal); nothing when text is not one, or its value lies
// beyond the extended range. For the ends of --stability-map's ranges.
std::optional<long double> ReadDecimal(std::string_view text, char32_t separator);

// --stability-map FILE:LINE[=LOW:HIGH],FILE:LINE[=LOW:HIGH]: two lines of
// one loop (checked here), the ranges kept as text until the separator is
// known.
struct MapAxisText {
    LineRef where;
    std::optional<std::pair<std::string, std::string>> range;  // LOW, HIGH
};
struct StabilityMapText {
    MapAxisText x, y;
};
StabilityMapText ParseStabilityMap(const std::string& value);
// Its ranges read with separator as the sweep's ranges read their numbers.
StabilityMapRequest StabilityMapOf(const StabilityMapText& text, char32_t separator);

// --shard K/N.
Shard ParseShard(const std::string& value);

// --level K, from 1 to levels.
std::size_t ParseLevel(const std::string& value, std::size_t levels);

// --settling-band P and --rise-limits A:B, read with separator or a full
// stop (see pidanalysis::ReadSettlingBand).
long double ParseSettlingBand(const std::string& value, char32_t separator);
std::pair<long double, long double> ParseRiseLimits(const std::string& value, char32_t separator);

// --jobs N, from 1 to kMaxJobs.
unsigned ParseJobs(const std::string& value);

}  // namespace pidbatch
