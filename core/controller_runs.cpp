#include "controller_runs.h"

#include <cstdint>

#include "checked_arithmetic.h"
#include "point_batch.h"

namespace pidcore {
namespace {

// One step's update after the setpoint r is known, in the order and grouping
// the loop defines. Written once for both kinds of arithmetic so that the
// checked replay of a step computes exactly what the fast pass computed.
template <class A>
void NormalUpdate(const TNormalPidParams& k, long double r, TLoopState& st) {
    st.Error = A::Sub(r, st.Output);
    const long double errorDt = A::Mul(st.Error, k.Dt);
    st.Integral = A::Add(errorDt, st.Integral);
    const long double change = A::Sub(st.Error, st.PrevError);
    st.Derivative = A::Div(change, k.Dt);
    st.PrevError = st.Error;
    const long double proportional = A::Mul(st.Error, k.Kp);
    const long double integral = A::Mul(st.Integral, k.Ki);
    const long double pi = A::Add(proportional, integral);
    const long double derivative = A::Mul(st.Derivative, k.Kd);
    const long double command = A::Add(pi, derivative);
    const long double increment = A::Mul(command, k.Dt);
    st.Output = A::Add(increment, st.Output);
}

template <class A>
void ScaledUpdate(const TScaledPidParams& k, long double r, TLoopState& st) {
    const long double rs = A::Mul(r, k.Pot);
    const long double ys = A::Mul(st.Output, k.Pot);
    st.Error = A::Sub(rs, ys);
    st.Integral = A::Add(st.Integral, st.Error);
    st.Derivative = A::Sub(st.Error, st.PrevError);
    st.PrevError = st.Error;
    const long double proportional = A::Mul(st.Error, k.Kp);
    const long double integral = A::Mul(st.Integral, k.Ki);
    const long double pi = A::Add(proportional, integral);
    const long double derivative = A::Mul(st.Derivative, k.Kd);
    const long double command = A::Add(pi, derivative);
    st.Output = A::Add(command, rs);
}

void HandChecked(TSeriesSink& sink, double x, long double y) {
    const TPoint point{x, CheckedNarrow(y)};
    sink.Add(std::span<const TPoint>(&point, 1));
}

}  // namespace

// Each step is first computed with plain arithmetic. A fault always leaves an
// infinity or NaN in the new output (or a setpoint beyond a double), so only
// then is the step replayed from its saved state with a check on every
// operation, which throws at the operation that faulted. A step whose output
// is finite but beyond a double is fine in itself; the next step then runs
// checked and faults when handing that output.
void RunNormalPid(const TScheduleParams& schedule, const TNormalPidParams& params,
                  TLoopState& state, TSeriesSink& series1) {
    state.Output = 0;
    if (schedule.Limit < 0) return;
    TPointBatch batch1(series1);
    TLoopState s = state;
    bool checkEachOperation = false;
    const std::int64_t last = schedule.Limit;  // Limit + 1 steps without overflow
    for (std::int64_t step = 0; step <= last; ++step) {
        const auto i = static_cast<std::int32_t>(step);
        const auto x = static_cast<double>(i);
        if (!checkEachOperation) [[likely]] {
            TLoopState next = s;
            batch1.Next() = {x, static_cast<double>(s.Output)};
            NormalUpdate<TPlainArithmetic>(params, SetpointWith<TPlainArithmetic>(schedule, i), next);
            if (FitsDouble(next.Output)) [[likely]] {
                s = next;
                batch1.Commit();
                continue;
            }
            batch1.Flush();
        }
        state = s;
        HandChecked(series1, x, state.Output);
        NormalUpdate<TCheckedArithmetic>(params, SetpointAt(schedule, i), state);
        s = state;
        checkEachOperation = !FitsDouble(s.Output);
    }
    batch1.Flush();
    state = s;
}

void RunScaledPid(const TScheduleParams& schedule, const TScaledPidParams& params,
                  TLoopState& state, TSeriesSink& series2, TSeriesSink& series3) {
    state.Output = 0;
    if (schedule.Limit < 0) return;
    TPointBatch batch2(series2);
    TPointBatch batch3(series3);
    TLoopState s = state;
    bool checkEachOperation = false;
    const std::int64_t last = schedule.Limit;
    for (std::int64_t step = 0; step <= last; ++step) {
        const auto i = static_cast<std::int32_t>(step);
        const auto x = static_cast<double>(i);
        if (!checkEachOperation) [[likely]] {
            TLoopState next = s;
            batch2.Next() = {x, static_cast<double>(s.Output)};
            const long double r = SetpointWith<TPlainArithmetic>(schedule, i);
            batch3.Next() = {x, static_cast<double>(r)};
            ScaledUpdate<TPlainArithmetic>(params, r, next);
            if (FitsDouble(next.Output) && FitsDouble(r)) [[likely]] {
                s = next;
                batch2.Commit();
                batch3.Commit();
                continue;
            }
            batch2.Flush();
            batch3.Flush();
        }
        state = s;
        HandChecked(series2, x, state.Output);
        const long double r = SetpointAt(schedule, i);
        HandChecked(series3, x, r);
        ScaledUpdate<TCheckedArithmetic>(params, r, state);
        s = state;
        checkEachOperation = !FitsDouble(s.Output);
    }
    batch2.Flush();
    batch3.Flush();
    state = s;
}

}  // namespace pidcore
