// One step of a run as the three series hold it.
#pragma once

#include <cstddef>

namespace pidcore {

// Passed whole and filled by name, so that no two values can trade places
// unseen.
struct StepValues {
    double normal = 0;    // Series1, the normal controller's output
    double scaled = 0;    // Series2, the scaled controller's output
    double setpoint = 0;  // Series3
};

// Steps side by side: count values of each series, in step order; and of
// the controllers' u (EffortSinks) where they are kept, null elsewhere.
struct StepColumns {
    const double* normal = nullptr;
    const double* scaled = nullptr;
    const double* setpoint = nullptr;
    std::size_t count = 0;
    const double* normalEffort = nullptr;
    const double* scaledEffort = nullptr;
};

}  // namespace pidcore
