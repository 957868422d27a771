// The stable-region map: the axes it picks, and its pixels against the
// analysis' verdicts and stable ranges.
#include "figure_pixels.h"

#include <pidanalysis/stability.h>
#include <pidplot/stability_map.h>
#include <pidplot/chart_render.h>
#include <pidplot/stability_map_image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace pidplot {
namespace {

const pidanalysis::NormalLoop kNormal{2, 0.5L, 0.05L, 0.1L};
const pidanalysis::ScaledLoop kScaled{0.1L, 0.1L, 0.01L, 1};

struct AxisCase {
    const char* name;
    MapLoop loop;
    std::size_t line;
    long double low, high;  // expected
};

class AutomaticAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AutomaticAxisTest, ShowsTheStableStretchAndTheCurrentValue) {
    const AxisCase& c = GetParam();
    const MapAxis axis = AutomaticMapAxis(c.loop, c.line);
    EXPECT_EQ(axis.line, c.line);
    EXPECT_NEAR(static_cast<double>(axis.low), static_cast<double>(c.low), 1e-5 * std::fabs(c.high - c.low));
    EXPECT_NEAR(static_cast<double>(axis.high), static_cast<double>(c.high), 1e-5 * std::fabs(c.high - c.low));
}

// From the README's stable ranges of the examples, widened by a fifth of the
// stretch (with the current value) on each side.
INSTANTIATE_TEST_SUITE_P(
    Ranges, AutomaticAxisTest,
    ::testing::Values(
        // Kp of (-0.00238095, 18.975), holding 2.
        AxisCase{"NormalKp", MapLoopOf(kNormal), 0, -0.00238095L - 18.97738095L / 5, 18.975L + 18.97738095L / 5},
        // Ki of (0, 340), holding 0.5.
        AxisCase{"NormalKi", MapLoopOf(kNormal), 1, -68, 408},
        // Pot of (0, 5.88235), holding 1.
        AxisCase{"ScaledPot", MapLoopOf(kScaled), 3, -5.88235L / 5, 5.88235L * 6 / 5},
        // Kp = 25 beyond its stretch: from the stretch's low end to 25.
        AxisCase{"CurrentBeyondTheStretch", MapLoopOf(pidanalysis::NormalLoop{25, 0.5L, 0.05L, 0.1L}), 0,
                 -0.00238095L - 25.00238095L / 5, 25 + 25.00238095L / 5},
        // Kd alone: the pole -Kd whatever Dt, stable for every Dt > 0; the
        // open end taken as far beyond 0.1 as 0.1 is from 0.
        AxisCase{"OpenEnd", MapLoopOf(pidanalysis::NormalLoop{0, 0, 0.5L, 0.1L}), 3, -0.04L, 0.24L},
        // Ki < 0 puts a pole beyond 1 whatever Kp: no stretch, 2 +- 2.
        AxisCase{"NoStableStretch", MapLoopOf(pidanalysis::NormalLoop{2, -1, 0.05L, 0.1L}), 0, -0.8L, 4.8L}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST(ReadMapLoopTest, ReadsTheBoxAsARunDoes) {
    const MapLoop normal = ReadMapLoop(pidstorage::Box::Memo3, pidcore::TextLines("2\n0,5\n0,05\n0,1"), U',');
    EXPECT_EQ(normal.box, pidstorage::Box::Memo3);
    EXPECT_EQ(normal.values, (std::array<long double, 4>{2, 0.5L, 0.05L, 0.1L}));
    const MapLoop scaled = ReadMapLoop(pidstorage::Box::Memo1, pidcore::TextLines("0.1\n0.1\n0.01\n1"), U'.');
    EXPECT_EQ(scaled.box, pidstorage::Box::Memo1);
    EXPECT_EQ(scaled.values, (std::array<long double, 4>{0.1L, 0.1L, 0.01L, 1}));
    try {
        ReadMapLoop(pidstorage::Box::Memo1, pidcore::TextLines("0.1\nx\ny\n1"), U'.');
        ADD_FAILURE() << "no error";
    } catch (const pidcore::EConvertError& error) {
        EXPECT_STREQ(error.what(), "'x' is not a valid floating point value");
    }
}

TEST(RadiusGridTest, RunsFromLowToHighWithTheOtherValuesHeld) {
    RadiusGrid grid(MapLoopOf(kScaled), {.line = 2, .low = -1, .high = 0.5L}, {.line = 0, .low = 0, .high = 2}, 4, 3);
    grid.ComputeAll(2);
    EXPECT_EQ(grid.XAt(0), -1);
    EXPECT_EQ(grid.XAt(3), 0.5L);
    EXPECT_EQ(grid.YAt(0), 0);
    EXPECT_EQ(grid.YAt(2), 2);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            const pidanalysis::ScaledLoop loop{grid.YAt(row), kScaled.Ki, grid.XAt(column), kScaled.Pot};
            EXPECT_EQ(grid.RadiusAt(column, row),
                      static_cast<double>(pidanalysis::StabilityOf(loop).figures->spectralRadius))
                << column << " " << row;
        }
}

TEST(RadiusGridTest, HoldsNaNWhereThereIsNoLoop) {
    // Dt = 0 at the middle column.
    RadiusGrid grid(MapLoopOf(kNormal), {.line = 3, .low = -0.1L, .high = 0.1L}, {.line = 0, .low = 1, .high = 2}, 3,
                    2);
    grid.ComputeAll();
    EXPECT_TRUE(std::isnan(grid.RadiusAt(1, 0)));
    EXPECT_TRUE(std::isnan(grid.RadiusAt(1, 1)));
    EXPECT_FALSE(std::isnan(grid.RadiusAt(0, 0)));
    EXPECT_FALSE(std::isnan(grid.RadiusAt(2, 1)));
}

// The normal example's map over Kp and Ki, drawn as `--stability-map` draws
// it.
class MapImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = FigureImage({520, 460});
        DrawStabilityMap(image_, MapLoopOf(kNormal), x_, y_, QLocale::c(), 2);
        const RadiusGrid axes(MapLoopOf(kNormal), x_, y_, 2, 2);
        layout_ = LayoutStabilityMap(image_.size(), &image_, axes, QLocale::c());
    }
    QPoint Pixel(long double kp, long double ki) const {
        return {static_cast<int>(layout_.x.map.Snap(kp)), static_cast<int>(layout_.y.map.Snap(ki))};
    }
    bool Stable(long double kp, long double ki) const {
        return pidanalysis::StabilityOf(pidanalysis::NormalLoop{kp, ki, kNormal.Kd, kNormal.Dt}).figures->verdict ==
               pidanalysis::Verdict::Stable;
    }

    const MapAxis x_{.line = 0, .low = -5, .high = 25};
    const MapAxis y_{.line = 1, .low = -100, .high = 400};
    QImage image_;
    ChartLayout layout_;
};

TEST_F(MapImageTest, ColoursStableAndUnstablePointsApart) {
    struct Point {
        long double kp, ki;
    };
    for (const Point p : {Point{8, 100}, Point{22, 100}, Point{5, 300}, Point{-3, 100}, Point{10, -50}}) {
        const QColor pixel = image_.pixelColor(Pixel(p.kp, p.ki));
        const double radius =
            static_cast<double>(pidanalysis::StabilityOf(pidanalysis::NormalLoop{p.kp, p.ki, kNormal.Kd, kNormal.Dt})
                                    .figures->spectralRadius);
        EXPECT_TRUE(CloseTo(pixel, RadiusColour(radius), 8))
            << static_cast<double>(p.kp) << ", " << static_cast<double>(p.ki);
        // Blues inside, warm colours outside.
        EXPECT_EQ(pixel.blue() > pixel.red(), Stable(p.kp, p.ki))
            << static_cast<double>(p.kp) << ", " << static_cast<double>(p.ki);
    }
}

// Along a row (Ki held), the boundary stands where the analysis' stable range
// of Kp ends; down a column (Kp held), where that of Ki ends.
TEST_F(MapImageTest, DrawsTheBoundaryAtTheStableRangesEnds) {
    const QRect plot = layout_.plot.adjusted(2, 1, -1, -2);  // inside the frame and the axes
    const auto boundaryNear = [&](QPoint at) { return ColourNear(image_, at, kMapBoundaryColour, 1, 0); };
    for (const long double ki : {50.0L, 100.0L, 300.0L}) {
        const int row = Pixel(0, ki).y();
        const long double held = layout_.y.map.ValueAtExact(row);
        const auto ranges =
            pidanalysis::StabilityOf(pidanalysis::NormalLoop{2, held, kNormal.Kd, kNormal.Dt}).stableRanges[0];
        ASSERT_EQ(ranges.size(), 1u);
        for (const long double end : {ranges[0].low, ranges[0].high}) {
            EXPECT_TRUE(boundaryNear(Pixel(end, held)))
                << "Ki " << static_cast<double>(ki) << ", Kp " << static_cast<double>(end);
        }
        // Nowhere else along the row.
        int boundaries = 0;
        for (int column = plot.left(); column <= plot.right(); ++column)
            if (image_.pixelColor(column, row) == kMapBoundaryColour &&
                image_.pixelColor(column - 1, row) != kMapBoundaryColour)
                ++boundaries;
        EXPECT_EQ(boundaries, 2) << "Ki " << static_cast<double>(ki);
    }
    for (const long double kp : {5.0L, 10.0L}) {
        const int column = Pixel(kp, 0).x();
        const long double held = layout_.x.map.ValueAtExact(column);
        const auto ranges =
            pidanalysis::StabilityOf(pidanalysis::NormalLoop{held, 0.5L, kNormal.Kd, kNormal.Dt}).stableRanges[1];
        ASSERT_EQ(ranges.size(), 1u);
        for (const long double end : {ranges[0].low, ranges[0].high}) {
            if (end >= y_.low && end <= y_.high) {
                EXPECT_TRUE(boundaryNear(Pixel(held, end)))
                    << "Kp " << static_cast<double>(kp) << ", Ki " << static_cast<double>(end);
            }
        }
    }
}

TEST_F(MapImageTest, MarksTheCurrentValuesInTheLoopsColour) {
    EXPECT_TRUE(CloseTo(image_.pixelColor(Pixel(kNormal.Kp, kNormal.Ki)), QColor(255, 0, 0), 0));
}

// Neighbouring bottom labels at least a character apart, at any width.
TEST(MapImage, KeepsItsBottomLabelsApart) {
    const MapLoop loop = MapLoopOf(kNormal);
    const RadiusGrid axes(loop, AutomaticMapAxis(loop, 0), AutomaticMapAxis(loop, 1), 2, 2);
    for (const int width : {260, 400, 520, 900}) {
        const QImage image = FigureImage({width, 400});
        const ChartLayout layout = LayoutStabilityMap(image.size(), &image, axes, QLocale::c());
        const QFontMetrics metrics(ChartLabelFont(), &image);
        ASSERT_GE(layout.x.labels.size(), 2u) << width;
        for (std::size_t k = 1; k < layout.x.labels.size(); ++k) {
            const double apart =
                layout.x.map.Position(layout.x.labels[k]) - layout.x.map.Position(layout.x.labels[k - 1]);
            const double halves =
                (metrics.horizontalAdvance(layout.x.texts[k]) + metrics.horizontalAdvance(layout.x.texts[k - 1])) / 2.0;
            EXPECT_GE(apart - halves, metrics.averageCharWidth()) << width << ": " << layout.x.texts[k].toStdString();
        }
    }
}

// A coarse grid, as the window's on a larger plot: each pixel shows its
// nearest point. Where Dt is 0 there is no loop: grey.
TEST(MapImage, ShowsEachPixelsNearestPointAndGreyWhereThereIsNoLoop) {
    QImage image = FigureImage({400, 300});
    RadiusGrid grid(MapLoopOf(kNormal), {.line = 3, .low = -0.5L, .high = 0.5L}, {.line = 0, .low = 1, .high = 3}, 3,
                    2);
    grid.ComputeAll();
    RenderStabilityMap(image, grid, QLocale::c());
    const ChartLayout layout = LayoutStabilityMap(image.size(), &image, grid, QLocale::c());
    const int low = static_cast<int>(layout.y.map.Snap(1.2));  // nearest the first row
    struct Column {
        long double dt;
        int point;
    };
    // Dt below -0.25 nearest the first point, up to 0.25 the middle one
    // (Dt = 0), then the last.
    for (const Column c : {Column{-0.45L, 0}, Column{-0.3L, 0}, Column{-0.2L, 1}, Column{0.2L, 1}, Column{0.3L, 2}}) {
        const QPoint at(static_cast<int>(layout.x.map.Snap(c.dt)), low);
        EXPECT_EQ(image.pixelColor(at), RadiusColour(grid.RadiusAt(c.point, 0))) << static_cast<double>(c.dt);
    }
    EXPECT_EQ(image.pixelColor(static_cast<int>(layout.x.map.Snap(0)), low), RadiusColour(NAN));
}

}  // namespace
}  // namespace pidplot
