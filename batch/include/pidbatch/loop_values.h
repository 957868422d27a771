// The two loops' values as a run reads them from the box texts, for the
// figures that need only them: --stability and the sweep's stability
// columns.
#pragma once

#include <pidbatch/box_texts.h>
#include <pidbatch/command_line.h>

#include <pidanalysis/stability.h>
#include <pidcore/pidcore.h>

#include <exception>
#include <optional>
#include <string>

namespace pidbatch {

// Each loop's four values, or the error of the first of them that did not
// convert. A value.
struct LoopValues {
    std::optional<pidcore::TNormalPidParams> normal;
    std::optional<pidcore::TScaledPidParams> scaled;
    std::exception_ptr normalError, scaledError;
};

// memo3's values, then memo1's, each read by the run's own rule
// (pidcore::ReadNormalPid, ReadScaledPid); a value that does not convert
// leaves the other loop's values read.
LoopValues ReadLoops(const BoxTexts& texts, char32_t decimalSeparator);

// The three columns' figures of a loop; none without values.
std::optional<pidanalysis::LoopSummary> SummaryOf(const std::optional<pidcore::TNormalPidParams>& values);
std::optional<pidanalysis::LoopSummary> SummaryOf(const std::optional<pidcore::TScaledPidParams>& values);

// The six columns' figures of both loops; a loop without values leaves its
// three empty.
pidanalysis::SweepStability SummariesOf(const LoopValues& loops);

// --stability's text: the table of both loops, or their JSON object (form
// Json); a loop without values has no figures.
std::string StabilityText(const LoopValues& loops, MetricsFormat form);

}  // namespace pidbatch
