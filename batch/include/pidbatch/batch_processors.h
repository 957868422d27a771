// How many processors a batch run keeps busy at once: a sweep's runs side by
// side, and whether a run's table has a processor of its own.
#pragma once

#include <optional>
#include <string_view>

namespace pidbatch {

// jobs (--jobs) when given; otherwise usable (the processors the process
// may use: its affinity, its control group's quota), at most slurmCpusPerTask
// (SLURM_CPUS_PER_TASK's text; ignored when it is not a count from 1). A
// Slurm job whose node binds no task (task/none) gives neither an affinity
// nor a control group of its size; the count Slurm sets is what it was given.
unsigned BatchProcessors(std::optional<unsigned> jobs, unsigned usable,
                         std::optional<std::string_view> slurmCpusPerTask);

// The same for this process and its environment.
unsigned BatchProcessors(std::optional<unsigned> jobs);

}  // namespace pidbatch
