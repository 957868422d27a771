// The gain, phase and delay margins of a loop from its weights.
#pragma once

#include <pidanalysis/stability.h>

#include "loop_model.h"

namespace pidanalysis {

// With delaySteps as for a stable loop; the caller makes it 0 for one that
// is not.
Margins MarginsOf(Plant plant, const Weights<long double>& w);

}  // namespace pidanalysis
