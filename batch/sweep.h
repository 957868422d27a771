// A sweep: the run once per value of one line, on all cores, one metrics row
// per value in value order.
#pragma once

#include "box_texts.h"

#include <pidanalysis/metrics.h>
#include <pidbatch/command_line.h>

#include <functional>
#include <string>
#include <string_view>

namespace pidbatch {

// The sweep table is the analysis library's sweep CSV with one more column,
// "error": empty on the row of a run that completed; on the row of one that
// stopped, the message as the error box shows it, every metrics field empty.
std::string SweepTableHeader();
std::string SweepMetricsRow(std::string_view value, const pidanalysis::RunMetrics& metrics);
std::string SweepErrorRow(std::string_view value, std::string_view message);

// Runs texts with each of the sweep's values in its line, at most threads
// runs at a time, each keeping only what its metrics need, from an equal share
// of the memory the machine allows. Hands the header and then each row to
// deliver, in value order, on the calling thread. Returns whether every run
// completed.
bool RunSweep(const BoxTexts& texts, const SweepRequest& sweep, char32_t decimalSeparator, unsigned threads,
              const std::function<void(std::string_view)>& deliver);

}  // namespace pidbatch
