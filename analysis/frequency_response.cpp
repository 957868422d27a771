#include <pidanalysis/stability.h>

#include <cmath>

#include "loop_margins.h"
#include "loop_model.h"

namespace pidanalysis {

namespace {

// y = 1 - cos w as 2 sin^2(w/2), which keeps its relative precision at low
// frequencies.
template <class Loop>
std::complex<long double> ResponseOf(Plant plant, const Loop& loop, long double w) {
    const long double half = std::sin(w / 2);
    const OnCircle l = LoopAt(plant, WeightsOf(loop), 2 * half * half);
    return {l.re, l.im};
}

}  // namespace

std::complex<long double> FrequencyResponse(const NormalLoop& loop, long double w) {
    return ResponseOf(Plant::Integrator, loop, w);
}

std::complex<long double> FrequencyResponse(const ScaledLoop& loop, long double w) {
    return ResponseOf(Plant::Delay, loop, w);
}

}  // namespace pidanalysis
