// The range of each of a loop's four values over which it is stable, the
// other three held.
#pragma once

#include <pidanalysis/stability.h>

#include <array>
#include <vector>

#include "loop_model.h"

namespace pidanalysis {

// values: Kp, Ki, Kd, then Dt (integrator) or Pot (delay).
std::array<std::vector<Interval>, 4> StableRanges(Plant plant, const std::array<long double, 4>& values);

}  // namespace pidanalysis
