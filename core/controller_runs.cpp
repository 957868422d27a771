#include "controller_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "checked_arithmetic.h"

namespace pidcore {
namespace {

// The controller's command (Kp·e + Ki·S) + Kd·D, the same in both loops.
template <class A, class Gains>
long double Command(const Gains& k, const TLoopState& st) {
    const long double proportional = A::Mul(st.Error, k.Kp);
    const long double integral = A::Mul(st.Integral, k.Ki);
    const long double pi = A::Add(proportional, integral);
    const long double derivative = A::Mul(st.Derivative, k.Kd);
    return A::Add(pi, derivative);
}

// One step's update after the setpoint r is known, in the order and grouping
// the loop defines. Written once for both kinds of arithmetic so that the
// checked replay of a step computes exactly what the fast pass computed.
// Returns the command, the very value the output took.
template <class A>
long double NormalUpdate(const TNormalPidParams& k, long double r, TLoopState& st) {
    st.Error = A::Sub(r, st.Output);
    const long double errorDt = A::Mul(st.Error, k.Dt);
    st.Integral = A::Add(errorDt, st.Integral);
    const long double change = A::Sub(st.Error, st.PrevError);
    st.Derivative = A::Div(change, k.Dt);
    st.PrevError = st.Error;
    const long double command = Command<A>(k, st);
    const long double increment = A::Mul(command, k.Dt);
    st.Output = A::Add(increment, st.Output);
    return command;
}

template <class A>
long double ScaledUpdate(const TScaledPidParams& k, long double r, TLoopState& st) {
    const long double rs = A::Mul(r, k.Pot);
    const long double ys = A::Mul(st.Output, k.Pot);
    st.Error = A::Sub(rs, ys);
    st.Integral = A::Add(st.Integral, st.Error);
    st.Derivative = A::Sub(st.Error, st.PrevError);
    st.PrevError = st.Error;
    const long double command = Command<A>(k, st);
    st.Output = A::Add(command, rs);
    return command;
}

void HandChecked(SeriesSink& sink, double x, long double y) {
    const Point point{x, CheckedNarrow(y)};
    sink.Add(std::span<const Point>(&point, 1));
}

// A command goes to its sink as it narrows, an infinity where it is beyond
// the double range: it is what the run added, and no fault of the run's.
void HandCommand(SeriesSink& sink, double x, long double u) {
    const Point point{x, static_cast<double>(u)};
    sink.Add(std::span<const Point>(&point, 1));
}

// Steps are computed in slices with plain arithmetic into a local buffer and
// handed to the sinks, and counted for the progress, a slice at a time: no
// virtual call and no allocation per step, and nothing on the arithmetic's
// critical path but the arithmetic.
//
// A fault is seen after the fact: an overflow or invalid operation leaves an
// infinity or NaN that reaches the output (nothing divides by a computed value,
// nothing is compared or dropped) and then stays in it, so every later point
// and the slice's final output carry it; a point beyond the double range is an
// infinity itself. Each point adds y - y (0 unless y is infinite or NaN) to a
// running sum. When a slice shows a fault, it is replayed from its saved state
// with a check on every operation and the points handed one by one, which
// stops at the very operation that faulted. Slices are small enough for the
// buffers to stay in the first-level cache.
//
// The commands are kept only in a run that hands them (kEffort): a run that
// does not is the loop it would be without them. A command beyond the double
// range is handed as an infinity: the run goes on, and stops, exactly where it
// would without its commands.
constexpr std::int64_t kSliceSteps = 512;

// Where the points of a slice go: every sink of the run, a step at a time in
// step order when one of them has no room for all (see HandStepsInStep).
template <std::size_t N>
void HandSlice(const std::array<SeriesSink*, N>& sinks, const std::array<const Point*, N>& points, std::size_t count) {
    HandStepsInStep(
        count,
        [&](std::size_t n) {
            for (SeriesSink* sink : sinks)
                if (!sink->Reserve(n)) return false;
            return true;
        },
        [&](std::size_t first, std::size_t n) {
            for (std::size_t s = 0; s < N; ++s) sinks[s]->Add(std::span<const Point>(points[s] + first, n));
        });
}

template <bool kEffort>
void RunNormal(const TScheduleParams& schedule, const TNormalPidParams& params, TLoopState& state, SeriesSink& series1,
               SeriesSink* effort, StepCounter& steps) {
    state.Output = 0;
    std::array<Point, kSliceSteps> points1;
    std::array<Point, kEffort ? kSliceSteps : 0> commands;
    const std::int64_t end = std::int64_t{schedule.Limit} + 1;  // Limit + 1 steps, no overflow
    for (std::int64_t first = 0; first < end; first += kSliceSteps) {
        const std::int64_t count = std::min(kSliceSteps, end - first);
        TLoopState s = state;
        double faults = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            const auto i = static_cast<std::int32_t>(first + k);
            const auto y = static_cast<double>(s.Output);
            points1[k] = {static_cast<double>(i), y};
            faults += y - y;
            const long double u = NormalUpdate<PlainArithmetic>(params, SetpointWith<PlainArithmetic>(schedule, i), s);
            if constexpr (kEffort) {
                commands[k] = {static_cast<double>(i), static_cast<double>(u)};
            }
        }
        if (faults == 0 && std::isfinite(s.Output)) [[likely]] {
            state = s;
            if constexpr (kEffort)
                HandSlice<2>({&series1, effort}, {points1.data(), commands.data()}, static_cast<std::size_t>(count));
            else
                series1.Add(std::span<const Point>(points1.data(), count));
        } else {
            for (std::int64_t k = 0; k < count; ++k) {
                const auto i = static_cast<std::int32_t>(first + k);
                HandChecked(series1, static_cast<double>(i), state.Output);
                const long double u = NormalUpdate<CheckedArithmetic>(params, SetpointAt(schedule, i), state);
                if constexpr (kEffort) HandCommand(*effort, static_cast<double>(i), u);
            }
        }
        steps.Done(count);
    }
}

template <bool kEffort>
void RunScaled(const TScheduleParams& schedule, const TScaledPidParams& params, TLoopState& state, SeriesSink& series2,
               SeriesSink& series3, SeriesSink* effort, StepCounter& steps) {
    state.Output = 0;
    std::array<Point, kSliceSteps> points2;
    std::array<Point, kSliceSteps> points3;
    std::array<Point, kEffort ? kSliceSteps : 0> commands;
    const std::int64_t end = std::int64_t{schedule.Limit} + 1;
    for (std::int64_t first = 0; first < end; first += kSliceSteps) {
        const std::int64_t count = std::min(kSliceSteps, end - first);
        TLoopState s = state;
        double faults = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            const auto i = static_cast<std::int32_t>(first + k);
            const auto x = static_cast<double>(i);
            const auto y = static_cast<double>(s.Output);
            points2[k] = {x, y};
            const long double r = SetpointWith<PlainArithmetic>(schedule, i);
            const auto yr = static_cast<double>(r);
            points3[k] = {x, yr};
            faults += (y - y) + (yr - yr);
            const long double u = ScaledUpdate<PlainArithmetic>(params, r, s);
            if constexpr (kEffort) {
                commands[k] = {x, static_cast<double>(u)};
            }
        }
        if (faults == 0 && std::isfinite(s.Output)) [[likely]] {
            state = s;
            if constexpr (kEffort)
                HandSlice<3>({&series2, &series3, effort}, {points2.data(), points3.data(), commands.data()},
                             static_cast<std::size_t>(count));
            else
                HandInStep(series2, series3, std::span<const Point>(points2.data(), count),
                           std::span<const Point>(points3.data(), count));
        } else {
            for (std::int64_t k = 0; k < count; ++k) {
                const auto i = static_cast<std::int32_t>(first + k);
                const auto x = static_cast<double>(i);
                HandChecked(series2, x, state.Output);
                const long double r = SetpointAt(schedule, i);
                HandChecked(series3, x, r);
                const long double u = ScaledUpdate<CheckedArithmetic>(params, r, state);
                if constexpr (kEffort) HandCommand(*effort, x, u);
            }
        }
        steps.Done(count);
    }
}

}  // namespace

void HandInStep(SeriesSink& series2, SeriesSink& series3, std::span<const Point> points2,
                std::span<const Point> points3) {
    HandStepsInStep(
        points2.size(), [&](std::size_t n) { return series2.Reserve(n) && series3.Reserve(n); },
        [&](std::size_t first, std::size_t n) {
            series2.Add(points2.subspan(first, n));
            series3.Add(points3.subspan(first, n));
        });
}

void RunNormalPid(const TScheduleParams& schedule, const TNormalPidParams& params, TLoopState& state,
                  SeriesSink& series1, SeriesSink* effort, StepCounter& steps) {
    if (effort != nullptr)
        RunNormal<true>(schedule, params, state, series1, effort, steps);
    else
        RunNormal<false>(schedule, params, state, series1, nullptr, steps);
}

void RunScaledPid(const TScheduleParams& schedule, const TScaledPidParams& params, TLoopState& state,
                  SeriesSink& series2, SeriesSink& series3, SeriesSink* effort, StepCounter& steps) {
    if (effort != nullptr)
        RunScaled<true>(schedule, params, state, series2, series3, effort, steps);
    else
        RunScaled<false>(schedule, params, state, series2, series3, nullptr, steps);
}

}  // namespace pidcore
