// A sweep: the run once per value of one line, on all cores, one metrics row
// per value in value order.
#pragma once

#include <pidbatch/box_texts.h>

#include <pidanalysis/metrics.h>
#include <pidbatch/command_line.h>

#include <functional>
#include <string>
#include <string_view>

namespace pidbatch {

// Runs texts with each of the sweep's values in its line, at most threads
// runs at a time, each keeping only what its metrics need, from an equal share
// of the memory the machine allows. Hands the analysis library's sweep header
// and then each row to deliver, in value order, on the calling thread: a
// stopped run's row holds its message as the error box shows it. Returns
// whether every run completed.
bool RunSweep(const BoxTexts& texts, const SweepRequest& sweep, char32_t decimalSeparator, unsigned threads,
              const std::function<void(std::string_view)>& deliver);

}  // namespace pidbatch
