// The Bode plot: the curves where the loop's response puts them, and the
// margins marked at their frequencies over their size.
#include "figure_pixels.h"

#include <pidanalysis/stability.h>
#include <pidplot/bode_plot.h>
#include <pidplot/series_colours.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pidplot {
namespace {

struct BodeCase {
    const char* name;
    std::variant<pidanalysis::NormalLoop, pidanalysis::ScaledLoop> values;
};

class BodePlotTest : public ::testing::TestWithParam<BodeCase> {
protected:
    void SetUp() override {
        const auto stability = std::visit([](const auto& l) { return pidanalysis::StabilityOf(l); }, GetParam().values);
        margins_ = *stability.figures->margins;
        scene_ = {{{GetParam().values, margins_, kNormalOutputColour, "loop"}}, QLocale::c()};
        image_ = FigureImage({480, 420});
        RenderBode(image_, scene_);
        layout_ = LayoutBode(image_.size(), &image_, scene_);
    }
    std::complex<long double> Response(long double w) const {
        return std::visit([w](const auto& l) { return pidanalysis::FrequencyResponse(l, w); }, GetParam().values);
    }
    static QPoint Pixel(const ChartLayout& panel, double w, double y) {
        return {static_cast<int>(panel.x.map.Snap(std::log10(w))), static_cast<int>(panel.y.map.Snap(y))};
    }

    pidanalysis::Margins margins_;
    BodeScene scene_;
    QImage image_;
    BodeLayout layout_;
};

TEST_P(BodePlotTest, DrawsTheMagnitudeAndPhaseOfTheResponse) {
    for (const double w : {0.003, 0.05, 1.0}) {
        const std::complex<long double> l = Response(w);
        const double db = static_cast<double>(20 * std::log10(std::abs(l)));
        EXPECT_TRUE(ColourNear(image_, Pixel(layout_.magnitude, w, db), kNormalOutputColour, 1, 80)) << w;
        // The phase as drawn, unwrapped, is arg L plus a whole turn.
        bool found = false;
        for (int turn = -2; turn <= 1 && !found; ++turn) {
            const double degrees = static_cast<double>(std::arg(l)) * 180 / std::numbers::pi + 360 * turn;
            if (degrees >= layout_.phase.y.map.min && degrees <= layout_.phase.y.map.max)
                found = ColourNear(image_, Pixel(layout_.phase, w, degrees), kNormalOutputColour, 1, 80);
        }
        EXPECT_TRUE(found) << w;
    }
}

// The gain margin from the curve up to 0 dB at its frequency, the phase
// margin from -180 degrees to the curve at its.
TEST_P(BodePlotTest, MarksTheMarginsAtTheirFrequencies) {
    ASSERT_TRUE(margins_.gainFrequency && margins_.phaseFrequency);
    const double gainW = static_cast<double>(*margins_.gainFrequency);
    const double gainDb = static_cast<double>(margins_.gainDb);
    for (const double part : {0.25, 0.5, 0.75})
        EXPECT_TRUE(
            ColourNear(image_, Pixel(layout_.magnitude, gainW, -gainDb * (1 - part)), kNormalOutputColour, 1, 0))
            << part;
    EXPECT_FALSE(
        ColourNear(image_, Pixel(layout_.magnitude, gainW, std::fabs(gainDb) * 0.5 + 2), kNormalOutputColour, 0, 80));
    const double phaseW = static_cast<double>(*margins_.phaseFrequency);
    const double phase = static_cast<double>(margins_.phaseDegrees);
    for (const double part : {0.25, 0.5, 0.75})
        EXPECT_TRUE(ColourNear(image_, Pixel(layout_.phase, phaseW, -180 + phase * part), kNormalOutputColour, 1, 0))
            << part;
}

INSTANTIATE_TEST_SUITE_P(Loops, BodePlotTest,
                         ::testing::Values(BodeCase{"NormalExample", pidanalysis::NormalLoop{2, 0.5L, 0.05L, 0.1L}},
                                           BodeCase{"ScaledExample", pidanalysis::ScaledLoop{0.1L, 0.1L, 0.01L, 1}}),
                         [](const ::testing::TestParamInfo<BodeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidplot
