// How one figure is written in each of the three text forms of the metrics
// (the table, JSON, the sweep's CSV rows), so that the three say the same:
//
//   a number          table: six significant digits; JSON and CSV: the
//                     shortest form that reads back to the same double
//   beyond the double range, or not a number
//                     "inf", "-inf", "nan" in all three (a JSON string)
//   not reached       "never" in all three (a JSON string): the output did not
//                     get to the rise's upper line (so neither to the
//                     settling min and max after it), or was outside the
//                     settling band at the level's last step
//   undefined         table "-", JSON null, CSV an empty field: there is
//                     nothing to measure against (a level of zero or infinite
//                     change, the largest error of a run of no steps)
//
// A zero is always "0", never "-0".
#pragma once

#include <pidanalysis/metrics.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pidanalysis {

enum class TextForm { Table, Json, Csv };

struct Figure {
    enum class Kind { Number, Count, NotReached, Undefined };
    Kind kind = Kind::Undefined;
    double number = 0;
    std::int64_t count = 0;

    static Figure Of(double number) { return {Kind::Number, number, 0}; }
    static Figure Of(const std::optional<double>& number) { return number ? Of(*number) : Figure{}; }
    static Figure Steps(std::int64_t count) { return {Kind::Count, 0, count}; }
};

// A level's rise or settling steps, or its settling min or max: not reached
// when the level has a change to measure against, undefined otherwise.
Figure LevelSteps(const std::optional<std::int64_t>& steps, const LevelResponse& response);
Figure LevelValue(const std::optional<double>& value, const LevelResponse& response);

std::string FigureText(TextForm form, const Figure& figure);

// A JSON string holding text (UTF-8; a byte that starts no valid sequence
// becomes U+FFFD).
std::string JsonString(std::string_view text);

}  // namespace pidanalysis
