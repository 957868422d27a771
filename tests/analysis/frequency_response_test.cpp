// The loops' frequency response against the control laws evaluated directly
// on the unit circle, and against the margins, which are read off it.
#include "stability_testing.h"

#include <pidanalysis/stability.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace pidanalysis {
namespace {

using C = std::complex<long double>;

std::complex<long double> Response(const Loop& loop, long double w) {
    return std::visit([w](const auto& l) { return FrequencyResponse(l, w); }, loop);
}

// The control laws of the README, with z = e^(iw).
C Direct(const Loop& loop, long double w) {
    const C z = std::polar(1.0L, w);
    if (const auto* n = std::get_if<NormalLoop>(&loop))
        return (n->Kp + n->Ki * n->Dt * z / (z - 1.0L) + n->Kd * (z - 1.0L) / (n->Dt * z)) * n->Dt / (z - 1.0L);
    const auto& s = std::get<ScaledLoop>(loop);
    return s.Pot * (s.Kp + s.Ki * z / (z - 1.0L) + s.Kd * (z - 1.0L) / z) / z;
}

struct ResponseCase {
    const char* name;
    Loop loop;
};

class FrequencyResponseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(FrequencyResponseTest, IsTheControlLawOnTheCircle) {
    const Loop& loop = GetParam().loop;
    for (const long double w : {1e-4L, 0.01L, 0.3L, 1.0L, 2.0L, 3.0L, std::numbers::pi_v<long double>}) {
        const C actual = Response(loop, w), expected = Direct(loop, w);
        EXPECT_LE(std::abs(actual - expected), 1e-14L * std::abs(expected))
            << "w " << static_cast<double>(w) << ": " << static_cast<double>(actual.real()) << " "
            << static_cast<double>(actual.imag()) << "i, expected " << static_cast<double>(expected.real()) << " "
            << static_cast<double>(expected.imag()) << "i";
    }
}

// Where the margins are measured: k L = -1 at the gain margin's frequency,
// |L| = 1 and 180 + arg L the phase margin at the phase margin's.
TEST_P(FrequencyResponseTest, GivesTheMarginsAtTheirFrequencies) {
    const Loop& loop = GetParam().loop;
    const Margins m = *StabilityOf(loop).figures->margins;
    ASSERT_TRUE(m.gainFrequency || m.phaseFrequency);
    if (m.gainFrequency) {
        const C atGain = Response(loop, *m.gainFrequency);
        EXPECT_TRUE(Near(atGain.real() * m.gain, -1, 1e-15L));
        EXPECT_LE(std::fabs(atGain.imag()), 1e-15L * std::abs(atGain));
    }
    if (m.phaseFrequency) {
        const C atPhase = Response(loop, *m.phaseFrequency);
        EXPECT_TRUE(Near(std::abs(atPhase), 1, 1e-15L));
        EXPECT_TRUE(Near(180 + std::arg(atPhase) * 180 / std::numbers::pi_v<long double>, m.phaseDegrees, 1e-15L));
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, FrequencyResponseTest,
                         ::testing::Values(ResponseCase{"NormalExample", NormalLoop{2, 0.5L, 0.05L, 0.1L}},
                                           ResponseCase{"ScaledExample", ScaledLoop{0.1L, 0.1L, 0.01L, 1}},
                                           ResponseCase{"NormalWithoutKd", NormalLoop{3, 1, 0, 0.2L}},
                                           ResponseCase{"NormalWithoutKi", NormalLoop{4, 0, 0.1L, 0.1L}},
                                           ResponseCase{"ScaledWithoutKiNegativeKd", ScaledLoop{0.5L, 0, -0.05L, 2}},
                                           ResponseCase{"ScaledUnstable", ScaledLoop{1.5L, 0.4L, 0.1L, 1}}),
                         [](const ::testing::TestParamInfo<ResponseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pidanalysis
