// The pole map: each pole where its value puts it, in its loop's colour,
// the reference's hollow, around a round unit circle.
#include "figure_pixels.h"

#include <pidanalysis/stability.h>
#include <pidplot/pole_map.h>
#include <pidplot/series_colours.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace pidplot {
namespace {

std::vector<std::complex<double>> PolesOf(const pidanalysis::LoopStability& loop) {
    std::vector<std::complex<double>> poles;
    for (const auto& p : *loop.figures->poles)
        poles.emplace_back(static_cast<double>(p.real()), static_cast<double>(p.imag()));
    return poles;
}

QPoint Pixel(const ChartLayout& layout, std::complex<double> pole) {
    return {static_cast<int>(layout.x.map.Snap(pole.real())), static_cast<int>(layout.y.map.Snap(pole.imag()))};
}

class PoleMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_.loops = {{PolesOf(pidanalysis::StabilityOf(pidanalysis::NormalLoop{2, 0.5L, 0.05L, 0.1L})),
                         kNormalOutputColour, "normal"},
                        {PolesOf(pidanalysis::StabilityOf(pidanalysis::ScaledLoop{0.1L, 0.1L, 0.01L, 1})),
                         kScaledOutputColour, "scaled"}};
        scene_.locale = QLocale::c();
    }
    void Draw(QSize size) {
        image_ = FigureImage(size);
        RenderPoleMap(image_, scene_);
        layout_ = LayoutPoleMap(size, &image_, scene_);
    }
    PoleMapScene scene_;
    QImage image_;
    ChartLayout layout_;
};

TEST_F(PoleMapTest, DrawsEachPoleWhereItLies) {
    for (const QSize size : {QSize(400, 360), QSize(300, 420)}) {
        Draw(size);
        for (const PoleMarks& loop : scene_.loops)
            for (const std::complex<double>& pole : loop.poles)
                EXPECT_EQ(image_.pixelColor(Pixel(layout_, pole)), loop.colour)
                    << loop.title.toStdString() << " " << pole.real() << " in " << size.width() << "x" << size.height();
    }
}

// One unit as long across as up, whatever the image's shape: the circle
// passes through 1, i, -1 and -i, as far from 0 each way.
TEST_F(PoleMapTest, DrawsARoundUnitCircle) {
    for (const QSize size : {QSize(400, 360), QSize(300, 420)}) {
        Draw(size);
        const QPoint centre = Pixel(layout_, 0);
        for (const std::complex<double> on : {std::complex<double>(1, 0), {0, 1}, {-1, 0}, {0, -1}}) {
            const QPoint at = Pixel(layout_, on);
            EXPECT_NEAR(std::hypot(at.x() - centre.x(), at.y() - centre.y()),
                        std::fabs(layout_.x.map.Position(1) - layout_.x.map.Position(0)), 1.0);
            EXPECT_TRUE(ColourNear(image_, at, QColor(64, 64, 64), 1, 60)) << on.real() << " " << on.imag();
        }
    }
}

// The reference's poles as rings: their centres left as they were, their
// edges in the loop's colour.
TEST_F(PoleMapTest, DrawsTheReferencesPolesHollow) {
    scene_.reference = {{{{0.5, 0.5}, {0.5, -0.5}}, kNormalOutputColour, {}}};
    Draw({400, 360});
    for (const std::complex<double> pole : scene_.reference[0].poles) {
        const QPoint at = Pixel(layout_, pole);
        EXPECT_FALSE(ColourNear(image_, at, kNormalOutputColour, 1, 60));
        for (const QPoint edge : {QPoint(5, 0), QPoint(-5, 0), QPoint(0, 5), QPoint(0, -5)})
            EXPECT_TRUE(ColourNear(image_, at + edge, kNormalOutputColour, 1, 60)) << edge.x() << " " << edge.y();
    }
}

// A pole beyond the plane shown stands at its edge, on its way from 0.
TEST_F(PoleMapTest, DrawsAFarPoleAtTheEdge) {
    scene_.loops[1].poles = {{-40, 0}};
    Draw({400, 360});
    // The shorter side shows 4 either way; the longer as much more as it is
    // longer.
    EXPECT_NEAR(std::max(layout_.x.map.min, layout_.y.map.min), -kPoleMapFarthest, 0.01);
    const int y = Pixel(layout_, 0).y();
    bool atEdge = false;
    for (int x = layout_.plot.left() + 2; x < layout_.plot.left() + 10; ++x)
        atEdge = atEdge || image_.pixelColor(x, y) == kScaledOutputColour;
    EXPECT_TRUE(atEdge);
}

}  // namespace
}  // namespace pidplot
