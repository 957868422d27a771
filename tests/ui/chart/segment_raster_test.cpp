// Segments against their true geometry, computed here in long double: far-off
// ends cost no precision, and every pixel between the ends lies within half a
// pixel of the line.
#include "chart_fixture.h"

#include "segment_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace pidui {

using pidplot::ChartLayout;
using pidplot::PixelClip;
using pidplot::SegmentRaster;

namespace {

constexpr QRgb kInk = 0xFFFF0000;
const PixelClip kClip{10, 10, 189, 89};

long double Round(long double v) { return std::floor(v + 0.5L); }

struct SegmentCase {
    const char* name;
    long double x0, y0, x1, y1;
    bool visible;
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }

class SegmentGeometryTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentGeometryTest, PixelsLieOnTheTrueLine) {
    const auto& c = GetParam();
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    SegmentRaster(image, kClip, kInk).Draw(c.x0, c.y0, c.x1, c.y1);

    const bool alongX = std::fabs(c.x1 - c.x0) >= std::fabs(c.y1 - c.y0);
    // The pixels drawn, by their position along the major axis.
    std::map<long double, std::vector<long double>> drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kInk) {
                EXPECT_TRUE(x >= kClip.left && x <= kClip.right && y >= kClip.top && y <= kClip.bottom)
                    << x << "," << y;
                drawn[alongX ? x : y].push_back(alongX ? y : x);
            }
    EXPECT_EQ(!drawn.empty(), c.visible);

    const long double a0 = alongX ? c.x0 : c.y0, a1 = alongX ? c.x1 : c.y1;  // major
    const long double b0 = alongX ? c.y0 : c.x0, b1 = alongX ? c.y1 : c.x1;  // minor
    const long double lowMinor = alongX ? kClip.top : kClip.left;
    const long double highMinor = alongX ? kClip.bottom : kClip.right;
    const long double from = std::max(Round(std::min(a0, a1)), (long double)(alongX ? kClip.left : kClip.top));
    const long double to = std::min(Round(std::max(a0, a1)), (long double)(alongX ? kClip.right : kClip.bottom));
    for (long double k = from; k <= to; k += 1) {
        if (k == Round(a0) || k == Round(a1)) continue;  // the ends are their own pixels
        const long double t = (k - a0) / (a1 - a0);
        const long double minor = b0 + t * (b1 - b0);
        const auto found = drawn.find(k);
        if (Round(minor) < lowMinor || Round(minor) > highMinor) {
            EXPECT_TRUE(found == drawn.end()) << "drawn outside the clip at " << (double)k;
            continue;
        }
        ASSERT_TRUE(found != drawn.end()) << "gap at " << (double)k;
        ASSERT_EQ(found->second.size(), 1u) << (double)k;
        EXPECT_LE(std::fabs(found->second[0] - minor), 0.5L + 1e-9L)
            << "at " << (double)k << ": true " << (double)minor;
    }
}

INSTANTIATE_TEST_SUITE_P(Segments, SegmentGeometryTest,
                         ::testing::Values(SegmentCase{"SteepFarBothWays", 50.3L, -1e12L, 60.7L, 2e12L, true},
                                           SegmentCase{"ShallowFarBothWays", -1e12L, 20.2L, 1e12L, 70.9L, true},
                                           SegmentCase{"DiagonalFar", -1e9L, -1e9L + 3, 1e9L, 1e9L + 3, true},
                                           SegmentCase{"OneEndInside", 100.4L, 50.6L, 1e11L, -3e11L, true},
                                           SegmentCase{"FarBeyondLongDoublePixels", -1e15L, 30.25L, 1e15L, 60.75L,
                                                       true},
                                           SegmentCase{"PassesBesideTheClip", 0, -1e12L, 5, 1e12L, false},
                                           SegmentCase{"IntegerEndsInside", 20, 30, 150, 77, true},
                                           SegmentCase{"FractionalEndsInside", 20.4L, 30.6L, 150.5L, 76.5L, true}),
                         [](const auto& info) { return info.param.name; });

// Integer ends draw exactly as integer arithmetic says: each column's row is
// the start row plus the offset rounded to nearest, halves upwards.
TEST(SegmentRaster, IntegerEndsAreExact) {
    const int cases[][4] = {{20, 30, 150, 77}, {150, 77, 20, 30}, {15, 80, 175, 15}, {30, 20, 40, 85}};
    for (const auto& e : cases) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        SegmentRaster(image, kClip, kInk)
            .Draw(std::int64_t{e[0]}, std::int64_t{e[1]}, std::int64_t{e[2]}, std::int64_t{e[3]});
        const bool alongX = std::abs(e[2] - e[0]) >= std::abs(e[3] - e[1]);
        const int a0 = alongX ? e[0] : e[1], a1 = alongX ? e[2] : e[3];
        const int b0 = alongX ? e[1] : e[0], b1 = alongX ? e[3] : e[2];
        for (int k = std::min(a0, a1); k <= std::max(a0, a1); ++k) {
            const long long n = 2LL * (k - a0) * (b1 - b0) + (a1 - a0);  // 2·offset·D + D, over 2·D
            const long long d = 2LL * (a1 - a0);
            long long q = n / d;
            if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
            const int minor = b0 + int(q);
            const int x = alongX ? k : minor, y = alongX ? minor : k;
            EXPECT_EQ(image.pixel(x, y), kInk) << e[0] << "," << e[1] << " at " << x << "," << y;
        }
    }
}

// A steep segment of a deep zoom crosses the view where it truly does: from
// (0, -1e10) to (1, 2e10) in a view of x 0..1, y -1..1 passes y = 0 a third
// of the way across.
TEST(SegmentRaster, SteepSegmentCrossesTheViewWhereItTrulyDoes) {
    ChartFixture f;
    AddPoint(*f.series[0], 0, -1e10);
    AddPoint(*f.series[0], 1, 2e10);
    AddPoint(*f.series[1], 0, -1);
    AddPoint(*f.series[1], 1, 1);
    // Zoom in on y = 0 over the whole width, until the view is about -1..1.
    for (int zoom = 0; zoom < 20; ++zoom) {
        const ChartLayout before = f.chart.Layout();
        if (before.y.map.max - before.y.map.min < 4) break;
        const int zero = int(before.y.map.Snap(0.0));
        Drag(f.chart, Qt::LeftButton, QPoint(before.plot.left(), zero - 9), QPoint(before.plot.right(), zero + 9));
    }
    ASSERT_LT(f.chart.Layout().y.map.max - f.chart.Layout().y.map.min, 4);
    const ChartLayout layout = f.chart.Layout();
    const QImage zoomed = f.chart.Render();
    const long double x0 = layout.x.map.Position(0.0), y0 = layout.y.map.Position(-1e10);
    const long double x1 = layout.x.map.Position(1.0), y1 = layout.y.map.Position(2e10);
    std::size_t red = 0;
    for (int y = layout.plot.top() + 1; y < layout.plot.bottom(); ++y)
        for (int x = layout.plot.left() + 1; x < layout.plot.right(); ++x)
            if (zoomed.pixelColor(x, y) == kRed) {
                ++red;
                const long double trueX = x0 + (y - y0) / (y1 - y0) * (x1 - x0);
                EXPECT_LE(std::fabs(x - trueX), 0.5L + 1e-9L) << x << "," << y;
            }
    EXPECT_GT(red, 10u);
}

}  // namespace

}  // namespace pidui
