#include "loop_model.h"

#include <algorithm>
#include <span>

namespace pidanalysis {

LowestTerms Reduce(Plant plant, bool zeroP, bool zeroI, bool zeroD) {
    LowestTerms t;
    if (plant == Plant::Integrator) {
        t.m = 1;
        t.n = 2;
    } else {
        t.m = 2;
        t.n = 1;
    }
    if (!zeroP) t.terms[t.count++] = {LowestTerms::P, 1, 1};
    if (!zeroI) t.terms[t.count++] = {LowestTerms::I, 2, 0};
    if (!zeroD) t.terms[t.count++] = {LowestTerms::D, 0, 2};
    if (t.count == 0) return t;
    const auto terms = [&t] { return std::span(t.terms.data(), t.count); };
    // z cancels while every term and Q have it, then z-1 likewise; the two
    // are coprime, so the order does not matter.
    while (t.m > 0 && std::ranges::all_of(terms(), [](const LowestTerms::Term& q) { return q.i > 0; })) {
        --t.m;
        for (LowestTerms::Term& q : terms()) --q.i;
    }
    while (t.n > 0 && std::ranges::all_of(terms(), [](const LowestTerms::Term& q) { return q.j > 0; })) {
        --t.n;
        for (LowestTerms::Term& q : terms()) --q.j;
    }
    return t;
}

Weights<long double> WeightsOf(const NormalLoop& loop) {
    return {loop.Dt * loop.Kp, loop.Dt * (loop.Dt * loop.Ki), loop.Kd};
}

Weights<long double> WeightsOf(const ScaledLoop& loop) {
    return {loop.Pot * loop.Kp, loop.Pot * loop.Ki, loop.Pot * loop.Kd};
}

}  // namespace pidanalysis
