// The console table, keeping each benchmark's median time (the only run's,
// without repetitions), so that a benchmark program can print ratios of
// benchmarks measured side by side in one run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                seconds_[Name(run)] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }

    // Real and processor time of the benchmark called name (its function's
    // name, then "/" and its arguments, if any), when it ran.
    std::optional<std::pair<double, double>> Seconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        if (found == seconds_.end()) return std::nullopt;
        return found->second;
    }

private:
    static std::string Name(const Run& run) {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

    std::map<std::string, std::pair<double, double>> seconds_;  // real, processor
};
