#include <pidbatch/batch_processors.h>

#include "option_values.h"

#include <pidlimits/processor_limits.h>

#include <algorithm>
#include <cstdlib>

namespace pidbatch {

unsigned BatchProcessors(std::optional<unsigned> jobs, unsigned usable,
                         std::optional<std::string_view> slurmCpusPerTask) {
    if (jobs) return *jobs;
    const std::optional<std::size_t> given = slurmCpusPerTask ? ParseCount(*slurmCpusPerTask) : std::nullopt;
    if (given && *given >= 1) return static_cast<unsigned>(std::min<std::size_t>(usable, *given));
    return usable;
}

unsigned BatchProcessors(std::optional<unsigned> jobs) {
    if (jobs) return *jobs;  // no need to read the process's limits
    const char* slurm = std::getenv("SLURM_CPUS_PER_TASK");
    return BatchProcessors(jobs, pidlimits::UsableProcessors(),
                           slurm ? std::optional<std::string_view>(slurm) : std::nullopt);
}

}  // namespace pidbatch
