// One step of a run as the three series hold it.
#pragma once

namespace pidcore {

// Passed whole and filled by name, so that no two values can trade places
// unseen.
struct StepValues {
    double normal = 0;    // Series1, the normal controller's output
    double scaled = 0;    // Series2, the scaled controller's output
    double setpoint = 0;  // Series3
};

}  // namespace pidcore
