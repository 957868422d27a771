// The gain, phase and delay margins of a loop from its weights.
#pragma once

#include <pidanalysis/stability.h>

#include "loop_model.h"

namespace pidanalysis {

// L(e^(iw)) at y = 1 - cos w, 0 < y <= 2, from the loop's weights (see
// loop_margins.cpp for how it is worked out).
struct OnCircle {
    long double re, im;
};
OnCircle LoopAt(Plant plant, const Weights<long double>& w, long double y);

// With delaySteps as for a stable loop; the caller makes it 0 for one that
// is not.
Margins MarginsOf(Plant plant, const Weights<long double>& w);

}  // namespace pidanalysis
