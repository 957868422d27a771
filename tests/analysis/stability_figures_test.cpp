// The stability figures of both loops: the engineer's examples, a table of
// edge cases, the gain margin against the verdict, and the summary a sweep
// uses against the whole analysis. Every expected figure was computed apart
// from this code (sympy's exact lowest terms of L(z) as the control laws
// write it, mpmath's poles at 50 digits, crossovers from a dense scan of
// L(e^iw), ranges by scanning the value and bisecting on the spectral
// radius), or by hand where the loop is simple enough.
#include <pidanalysis/stability.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "stability_testing.h"

namespace pidanalysis {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kPi = std::numbers::pi_v<long double>;
// The independent figures have 17 digits or more.
constexpr long double kTolerance = 1e-12L;

using Pole = std::complex<long double>;

struct Figures {
    std::vector<long double> polynomial;
    std::vector<Pole> poles;  // none: beyond the extended range
    long double radius;
    Verdict verdict;
    std::optional<long double> damping, period;
    std::optional<std::int64_t> settling;
    // gain empty: no margins (the poles beyond the range)
    std::optional<long double> gain, gainFrequency, phase, phaseFrequency, delay;
};

struct StabilityCase {
    const char* name;
    Loop loop;
    bool exactPoles;                 // the poles are dyadic: they must come out exactly
    std::optional<Figures> figures;  // none: no loop
    std::array<std::vector<Interval>, 4> ranges;
};

void PrintTo(const StabilityCase& c, std::ostream* os) { *os << c.name; }

class StabilityFiguresTest : public ::testing::TestWithParam<StabilityCase> {};

TEST_P(StabilityFiguresTest, MatchesIndependentFigures) {
    const StabilityCase& c = GetParam();
    const LoopStability s = StabilityOf(c.loop);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(Near(s.stableRanges[k], c.ranges[k], kTolerance)) << "range " << k;
    ASSERT_EQ(s.figures.has_value(), c.figures.has_value());
    if (!c.figures) return;
    const LoopFigures& f = *s.figures;
    const Figures& e = *c.figures;
    ASSERT_EQ(f.polynomial.size(), e.polynomial.size());
    for (std::size_t k = 0; k < e.polynomial.size(); ++k)
        EXPECT_TRUE(Near(f.polynomial[k], e.polynomial[k], kTolerance)) << "coefficient " << k;
    ASSERT_EQ(f.poles.has_value(), !e.poles.empty());
    if (f.poles) {
        ASSERT_EQ(f.poles->size(), e.poles.size());
        const long double tolerance = c.exactPoles ? 0 : kTolerance;
        for (std::size_t k = 0; k < e.poles.size(); ++k) {
            EXPECT_TRUE(Near((*f.poles)[k].real(), e.poles[k].real(), tolerance)) << "pole " << k;
            EXPECT_TRUE(Near((*f.poles)[k].imag(), e.poles[k].imag(), tolerance)) << "pole " << k;
        }
    }
    EXPECT_TRUE(Near(f.spectralRadius, e.radius, c.exactPoles ? 0 : kTolerance));
    EXPECT_EQ(f.verdict, e.verdict);
    EXPECT_TRUE(Near(f.dampingRatio, e.damping, kTolerance));
    EXPECT_TRUE(Near(f.periodSteps, e.period, kTolerance));
    EXPECT_EQ(f.settlingSteps, e.settling);
    ASSERT_EQ(f.margins.has_value(), e.gain.has_value());
    if (!f.margins) return;
    const Margins& m = *f.margins;
    EXPECT_TRUE(Near(m.gain, *e.gain, kTolerance));
    EXPECT_TRUE(Near(m.gainDb, 20 * std::log10(*e.gain), kTolerance));
    EXPECT_TRUE(Near(m.gainFrequency, e.gainFrequency, kTolerance));
    EXPECT_TRUE(Near(m.phaseDegrees, *e.phase, kTolerance));
    EXPECT_TRUE(Near(m.phaseFrequency, e.phaseFrequency, kTolerance));
    EXPECT_TRUE(Near(m.delaySteps, *e.delay, kTolerance));
}

const std::vector<Interval> kNone;

// clang-format off: one loop a case, its figures and ranges as a table
INSTANTIATE_TEST_SUITE_P(
    Loops, StabilityFiguresTest,
    ::testing::Values(
        // The engineer's examples: memo3.txt and memo1.txt of data/examples.
        StabilityCase{"NormalExample",
                      NormalLoop{2, 0.5L, 0.05L, 0.1L},
                      false,
                      Figures{{1, -1.745L, 0.7L, 0.05L},
                              {0.97142028448080992L, 0.835206429023329L, -0.061626713504138922L},
                              0.97142028448080992L,
                              Verdict::Stable,
                              {},
                              {},
                              135,
                              6.6115702479338843L,
                              kPi,
                              80.145735316634615L,
                              0.20439311724443387L,
                              6.8437087391467293L},
                      {{{{-1 / 420.0L, 18.975L}}, {{0, 340}}, {{-40 / 41.0L, 0.89875L}}, {{0, 0.85798312059644769L}}}}},
        StabilityCase{"ScaledExample",
                      ScaledLoop{0.1L, 0.1L, 0.01L, 1},
                      false,
                      Figures{{1, -0.79L, -0.12L, 0.01L},
                              {0.90981428288630727L, -0.18065530802197674L, 0.060841025135669468L},
                              0.90981428288630727L,
                              Verdict::Stable,
                              {},
                              {},
                              42,
                              5.8823529411764706L,
                              kPi,
                              92.845507296797741L,
                              0.10095630203940226L,
                              16.051100974172876L},
                      {{{{-1.000990099009901L, 0.93L}},
                        {{0, 1.76L}},
                        {{-0.91666666666666667L, 0.425L}},
                        {{0, 5.8823529411764706L}}}}},
        // Ki = 0: z-1 cancels, a loop of order 2 with no pole at 1.
        StabilityCase{"NoIntegral",
                      NormalLoop{2, 0, 0.05L, 0.1L},
                      false,
                      Figures{{1, -0.75L, -0.05L},
                              {0.81160622991432452L, -0.061606229914324516L},
                              0.81160622991432452L,
                              Verdict::Stable,
                              {},
                              {},
                              19,
                              6.6666666666666667L,
                              kPi,
                              87.075920827839746L,
                              0.20160308191987258L,
                              7.5383843499760652L},
                      {{{{0, 19}}, {{0, 340}}, {{-1, 0.9L}}, {{0, 0.95L}}}}},
        // Kd = 0: z cancels.
        StabilityCase{"NoDerivative",
                      NormalLoop{2, 0.5L, 0, 0.1L},
                      false,
                      Figures{{1, -1.795L, 0.8L},
                              {0.97170411039827915L, 0.82329588960172085L},
                              0.97170411039827915L,
                              Verdict::Stable,
                              {},
                              {},
                              137,
                              9.8765432098765432L,
                              kPi,
                              77.279832454392598L,
                              0.20431831317187053L,
                              6.6014029813575L},
                      {{{{0, 19.975L}}, {{0, 360}}, {{-40 / 41.0L, 0.89875L}}, {{0, 0.8989794855663562L}}}}},
        // Kp = 1/Dt alone: a single pole at 0.
        StabilityCase{"Deadbeat",
                      NormalLoop{2, 0, 0, 0.5L},
                      true,
                      Figures{{1, 0}, {0}, 0, Verdict::Stable, {}, {}, 1, 2, kPi, 60, kPi / 3, 1},
                      {{{{0, 4}}, {{0, 8}}, {{-1, 0.5L}}, {{0, 1}}}}},
        StabilityCase{"DoublePoleAtZero",
                      NormalLoop{1, 1, 0, 1},
                      true,
                      Figures{{1, 0, 0},
                              {0, 0},
                              0,
                              Verdict::Stable,
                              {},
                              {},
                              1,
                              4 / 3.0L,
                              kPi,
                              23.905711781403912L,
                              1.7794130171040452L,
                              0.23447809845593643L},
                      {{{{0, 1.5L}}, {{0, 2}}, {{-0.5L, 0.25L}}, {{0, 1.2360679774997897L}}}}},
        // (z - 1/2)^3 and (z - 1/2)^2 (z - 1/4).
        StabilityCase{
            "TriplePole",
            NormalLoop{0.5L, 0.125L, -0.125L, 1},
            true,
            Figures{{1, -1.5L, 0.75L, -0.125L},
                    {0.5L, 0.5L, 0.5L},
                    0.5L,
                    Verdict::Stable,
                    {},
                    {},
                    6,
                    6.4L,
                    kPi,
                    45.915395217697996L,
                    0.61281627274043956L,
                    1.307691814905042L},
            {{{{0.017857142857142857L, 2.1875L}}, {{0, 3.5L}}, {{-0.8L, 0.71875L}}, {{0, 3.2111025509279786L}}}}},
        StabilityCase{
            "DoublePole",
            NormalLoop{0.625L, 0.1875L, -0.0625L, 1},
            true,
            Figures{{1, -1.25L, 0.5L, -0.0625L},
                    {0.5L, 0.5L, 0.25L},
                    0.5L,
                    Verdict::Stable,
                    {},
                    {},
                    6,
                    3.3684210526315789L,
                    kPi,
                    46.516833944822898L,
                    0.77182335991896658L,
                    1.0518882325949036L},
            {{{{0.0125L, 2.03125L}}, {{0, 3}}, {{-0.76923076923076923L, 0.640625L}}, {{0, 2.4785319247208981L}}}}},
        // (z + 1)^2 (z - 1/2): marginal, and no Kp or Kd makes it stable.
        StabilityCase{"DoublePoleAtMinusOne",
                      NormalLoop{2, 2, -0.5L, 1},
                      true,
                      Figures{{1, 1.5L, 0, -0.5L}, {-1, -1, 0.5L}, 1, Verdict::Marginal, {}, {}, {}, 1, kPi, 0, kPi, 0},
                      {{kNone, {{0, 2}}, kNone, {{0, 1}}}}},
        StabilityCase{"PoleAtMinusOne",
                      ScaledLoop{0.5L, 0.5L, 0.125L, 1},
                      false,
                      Figures{{1, 0.125L, -0.75L, 0.125L},
                              {-1, 0.69519410160110378L, 0.17980589839889622L},
                              1,
                              Verdict::Marginal,
                              {},
                              {},
                              {},
                              1,
                              kPi,
                              0,
                              kPi,
                              0},
                      {{{{-1.0555555555555556L, 0.5L}}, {{0, 0.5L}}, {{-0.75L, 0.125L}}, {{0, 1}}}}},
        StabilityCase{"ComplexDominantPair",
                      NormalLoop{2, 20, 0.05L, 0.1L},
                      false,
                      Figures{{1, -1.55L, 0.7L, 0.05L},
                              {Pole(0.80622303431039192L, 0.38819497265646192L),
                               Pole(0.80622303431039192L, -0.38819497265646192L), -0.062446068620783846L},
                              0.89481334246221799L,
                              Verdict::Stable,
                              0.2404093858187825L,
                              14.001934360713817L,
                              36,
                              5,
                              kPi,
                              25.057615418303022L,
                              0.48995732625372831L,
                              0.89260404593155325L},
                      {{{{-0.095238095238095238L, 18}}, {{0, 340}}, {{-0.5L, 0.85L}}, {{0, 0.34721359549995794L}}}}},
        // Kp = Kd = 0: L = I z/(z-1)^2 is real at every frequency (the
        // crossover at pi is taken), the pair e^(+-i pi/3) on the circle.
        StabilityCase{"RealAtEveryFrequency",
                      NormalLoop{0, 1, 0, 1},
                      false,
                      Figures{{1, -1, 1},
                              {Pole(0.5L, 0.86602540378443865L), Pole(0.5L, -0.86602540378443865L)},
                              1,
                              Verdict::Marginal,
                              0,
                              6,
                              {},
                              4,
                              kPi,
                              0,
                              kPi / 3,
                              0},
                      {{{{0, 1.5L}}, kNone, {{0, 0.75L}}, kNone}}},
        // Ki = 1e-300 keeps a pole a hair inside 1: the Kp range ends where
        // a pair meets the circle right beside 1 (P (1 + D) + D I = 0), an
        // end that the pair's position 2 cos w = 2 - 1e-306 must not lose.
        StabilityCase{"PairBesideOne",
                      NormalLoop{-1, 1e-300L, 0.5L, 0.5L},
                      false,
                      Figures{{1, -2, 0.5L, 0.5L},
                              {1.3660254037844386L, 1, -0.36602540378443865L},
                              1.3660254037844386L,
                              Verdict::Unstable,
                              {},
                              {},
                              {},
                              4,
                              kPi,
                              -133.43253655778977L,
                              0.50536051028415731L,
                              0},
                      {{{{-1.6666666666666667e-301L, 2}}, {{6, 12}}, kNone, {{-1, 0}}}}},
        // No loop: the ranges are still there.
        StabilityCase{"PotZero",
                      ScaledLoop{0.1L, 0.1L, 0.01L, 0},
                      false,
                      {},
                      {{kNone, kNone, kNone, {{0, 5.8823529411764706L}}}}},
        StabilityCase{"DtZero",
                      NormalLoop{2, 0.5L, 0.05L, 0},
                      false,
                      {},
                      {{kNone, kNone, kNone, {{0, 0.85798312059644769L}}}}},
        StabilityCase{
            "AllGainsZero", NormalLoop{0, 0, 0, 0.1L}, false, {}, {{{{0, 20}}, kNone, {{-1, 0}, {0, 1}}, kNone}}},
        // Negative values.
        StabilityCase{"NegativeKp",
                      NormalLoop{-1, 0.5L, 0.05L, 0.1L},
                      false,
                      Figures{{1, -2.045L, 1, 0.05L},
                              {Pole(1.0453221697948712L, 0.052226827712866416L),
                               Pole(1.0453221697948712L, -0.052226827712866416L), -0.045644339589742431L},
                              1.0466260460152934L,
                              Verdict::Unstable,
                              -0.67420270234685156L,
                              125.86279166205237L,
                              {},
                              800,
                              kPi,
                              -69.727925225974562L,
                              0.10590683895854128L,
                              0},
                      {{{{-1 / 420.0L, 18.975L}}, {{210, 400}}, kNone, {{-1.4058772731852802L, 0}}}}},
        StabilityCase{"NegativeDt",
                      NormalLoop{2, 0.5L, 0.05L, -0.1L},
                      false,
                      Figures{{1, -2.145L, 1.1L, 0.05L},
                              {1.1562418846450751L, 1.0307130948466008L, -0.041954979491675897L},
                              1.1562418846450751L,
                              Verdict::Unstable,
                              {},
                              {},
                              {},
                              kInf,
                              {},
                              -91.167002377238663L,
                              0.19745397136778131L,
                              0},
                      {{{{-18.975L, 1 / 420.0L}}, kNone, kNone, {{0, 0.85798312059644769L}}}}},
        StabilityCase{"NegativePot",
                      ScaledLoop{0.1L, 0.1L, 0.01L, -1},
                      false,
                      Figures{{1, -1.21L, 0.12L, -0.01L},
                              {1.1100088486275614L, Pole(0.049995575686219316L, 0.080680726347366928L),
                               Pole(0.049995575686219316L, -0.080680726347366928L)},
                              1.1100088486275614L,
                              Verdict::Unstable,
                              {},
                              {},
                              {},
                              kInf,
                              {},
                              -87.154492703202259L,
                              0.10095630203940226L,
                              0},
                      {{kNone, {{-2.24L, 0}}, kNone, {{0, 5.8823529411764706L}}}}},
        // Huge values: poles 600 orders of magnitude apart, one beyond the
        // double range, and products beyond the extended range. The
        // smallest ends are where 2 Dt Kp + Dt^2 Ki + 4 Kd = 4.
        StabilityCase{"HugeKp",
                      NormalLoop{1e300L, 0.5L, 0.05L, 0.1L},
                      false,
                      Figures{{1, 1e299L, -1e299L, 0.05L},
                              {-1e299L, 1, 5e-301L},
                              1e299L,
                              Verdict::Unstable,
                              {},
                              {},
                              {},
                              2e-299L,
                              kPi,
                              kInf,
                              {},
                              0},
                      {{{{-1 / 420.0L, 18.975L}}, kNone, kNone, {{0, 1.9e-300L}}}}},
        StabilityCase{"BeyondDouble",
                      ScaledLoop{1e3000L, 0.1L, 0.01L, 1},
                      false,
                      Figures{{1, 1e3000L, -1e3000L, 0.01L},
                              {-1e3000L, 1, 1e-3002L},
                              1e3000L,
                              Verdict::Unstable,
                              {},
                              {},
                              {},
                              1e-3000L,
                              kPi,
                              kInf,
                              {},
                              0},
                      {{{{-1.000990099009901L, 0.93L}}, kNone, kNone, {{0, 1e-3000L}}}}},
        StabilityCase{"BeyondExtended",
                      NormalLoop{1e4000L, 0.5L, 0.05L, 1e4000L},
                      false,
                      Figures{{1, kInf, -kInf, 0.05L}, {}, kInf, Verdict::Unstable, {}, {}, {}, {}, {}, {}, {}, {}},
                      {{kNone, kNone, kNone, {{0, 1.9e-4000L}}}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Kp, Ki and Kd times the gain margin put a pole on the circle at the gain
// margin's frequency (pi in both examples): a thousandth less is stable, a
// thousandth more unstable.
TEST(StabilityMarginsTest, GainMarginOnAllThreeGainsChangesTheVerdict) {
    const auto scaled = [](const Loop& loop, long double k) -> Loop {
        if (const auto* n = std::get_if<NormalLoop>(&loop)) return NormalLoop{k * n->Kp, k * n->Ki, k * n->Kd, n->Dt};
        const auto& s = std::get<ScaledLoop>(loop);
        return ScaledLoop{k * s.Kp, k * s.Ki, k * s.Kd, s.Pot};
    };
    for (const Loop& loop : {Loop(NormalLoop{2, 0.5L, 0.05L, 0.1L}), Loop(ScaledLoop{0.1L, 0.1L, 0.01L, 1})}) {
        const long double gain = StabilityOf(loop).figures->margins->gain;
        EXPECT_EQ(StabilityOf(scaled(loop, gain * 0.999L)).figures->verdict, Verdict::Stable);
        EXPECT_EQ(StabilityOf(scaled(loop, gain * 1.001L)).figures->verdict, Verdict::Unstable);
        const LoopFigures atMargin = *StabilityOf(scaled(loop, gain)).figures;
        EXPECT_EQ(atMargin.verdict, Verdict::Marginal);
        EXPECT_TRUE(Near(atMargin.poles->front().real(), -1, 1e-15L));
    }
}

// A sweep's row and a map's cell give what the whole analysis gives, over a
// grid through stable, marginal and unstable loops, the degenerate ones
// included.
TEST(StabilitySummaryTest, AgreesWithTheWholeAnalysis) {
    const long double values[] = {-1, 0, 0.05L, 0.5L, 1, 2, 20};
    for (const long double a : values)
        for (const long double b : values)
            for (const long double c : values)
                for (const Loop& loop : {Loop(NormalLoop{a, b, c, 0.1L}), Loop(ScaledLoop{a, b, c, 1})}) {
                    const LoopStability whole = StabilityOf(loop);
                    LoopSummary expected;
                    if (whole.figures) {
                        expected.spectralRadius = whole.figures->spectralRadius;
                        expected.gainMargin = whole.figures->margins->gain;
                        expected.phaseMargin = whole.figures->margins->phaseDegrees;
                    }
                    EXPECT_EQ(SummaryOf(loop), expected) << a << " " << b << " " << c;
                }
}

}  // namespace
}  // namespace pidanalysis
