// A sweep: the run once per combination of the swept lines' values, on all
// cores, one metrics row per run in grid order.
#pragma once

#include <pidbatch/box_texts.h>

#include <pidanalysis/metrics.h>
#include <pidbatch/command_line.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pidbatch {

// The sweep table's columns: one value column per swept line, and the level's.
pidanalysis::SweepLayout SweepLayoutOf(const SweepRequest& sweep);
// The table's first line, with the columns of the sweep's figures.
std::string SweepHeaderOf(const SweepRequest& sweep);

// How many runs go at a time: at most threads and the shard's rows, and no
// more than the memory the machine allows holds side by side, each with the
// thread it runs on and room for the longest run of the sweep (see
// SweepWorkerBudget). At least one.
unsigned SweepWorkers(const SweepRequest& sweep, const BoxTexts& texts, unsigned threads, std::size_t memory);
// What each of workers has for its runs, one after another: all of memory
// for one, which runs on the calling thread; a share less its thread's for
// more.
std::size_t SweepWorkerBudget(std::size_t memory, unsigned workers);

// Runs texts with the values of each of the shard's rows of the grid in their
// lines, as many at a time as SweepWorkers says from the memory the machine
// allows, each run keeping only what its metrics need. Hands the header and
// then each row to deliver, in grid order, on the calling thread: a run that
// stopped, or failed in any other way, gets its message as the error box
// shows it. Returns how many runs did not complete.
//
// With SweepFigures::MetricsAndStability each row also holds the loops'
// figures of its values (empty for a loop whose value does not convert).
// SweepFigures::StabilityOnly runs nothing: each row holds the values, the
// loops' figures and the message of the first value that does not convert,
// on threads threads; it returns how many rows hold one.
std::size_t RunSweep(const BoxTexts& texts, const SweepRequest& sweep, char32_t decimalSeparator, unsigned threads,
                     const std::function<void(std::string_view)>& deliver);

}  // namespace pidbatch
