// Each controller's error integrals and largest error, in extended precision.
#include <pidanalysis/metrics.h>

#include <cmath>

namespace pidanalysis {

void MetricsAccumulator::SumErrors(ErrorSums& sums, std::int64_t first, const double* setpoint, const double* output,
                                   std::size_t count) {
    // Locals, so that the sums stay in x87 registers over the loop.
    long double iae = sums.iae, ise = sums.ise, itae = sums.itae;
    // The step index as an extended counter: exact far beyond 2^31, and no
    // integer conversion (through memory on x87) per step.
    long double i = static_cast<long double>(first);
    for (std::size_t k = 0; k < count; ++k, i += 1) {
        const long double error = static_cast<long double>(setpoint[k]) - output[k];
        const long double magnitude = std::fabs(error);
        iae += magnitude;
        ise += error * error;
        // Extended range: i < 2^64 times |e| < 2^1025 stays finite; only the
        // final rounding to double may give infinity.
        itae += i * magnitude;
        const double reported = std::fabs(setpoint[k] - output[k]);
        // The first NaN is the largest error from there on; nothing compares
        // greater than it afterwards.
        const bool firstNaN = std::isnan(reported) && !std::isnan(sums.largest);
        if (reported > sums.largest || firstNaN) [[unlikely]] {
            sums.largest = reported;
            sums.largestStep = first + static_cast<std::int64_t>(k);
        }
    }
    sums.iae = iae;
    sums.ise = ise;
    sums.itae = itae;
}

// Rounding to double gives infinity for a sum past the double range (IEEE
// conversion, no undefined behaviour).
ControllerMetrics MetricsAccumulator::WholeRun(const ErrorSums& sums) {
    ControllerMetrics c{static_cast<double>(sums.iae), static_cast<double>(sums.ise), static_cast<double>(sums.itae),
                        std::nullopt};
    if (sums.largestStep >= 0) c.largestError = LargestError{sums.largest, sums.largestStep};
    return c;
}

}  // namespace pidanalysis
