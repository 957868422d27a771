// Drawing a column's first, lowest, highest and last point gives exactly the
// picture of drawing every segment, in every view.
#include "chart_fixture.h"

#include "segment_raster.h"
#include "series_painter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace pidui {

using pidplot::ChartLayout;

namespace {

// The chart's series on white in its current view: as the chart draws them,
// or with every segment from each point's true position to the next's (all
// values finite), the picture the chart's drawing must equal.
QImage SeriesDrawing(const TChart& chart, const std::vector<pidplot::TLineSeries*>& series, bool everySegment) {
    const ChartLayout layout = chart.Layout();
    const pidplot::AxisMap& x = layout.x.map;
    const pidplot::AxisMap& y = layout.y.map;
    QImage image(chart.DeviceSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    const pidplot::PixelClip clip{layout.plot.left(), layout.plot.top(), layout.plot.right(), layout.plot.bottom()};
    for (const pidplot::TLineSeries* s : series) {
        pidplot::SegmentRaster raster(image, clip, s->Color().rgb());
        if (!everySegment) {
            pidplot::DrawSeries(raster, clip, s->Points(), x, y);
            continue;
        }
        for (std::size_t i = 0; i + 1 < s->Count(); ++i)
            raster.Draw(x.Position(s->X(i)), y.Position(s->Y(i)), x.Position(s->X(i + 1)), y.Position(s->Y(i + 1)));
    }
    return image;
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace

TEST(SeriesDrawing, AggregatedEqualsEverySegment) {
    ChartFixture f;
    f.series[0]->Add(RandomWalk(100000, 11));
    f.series[1]->Add(RandomWalk(100000, 12));
    // Repeated X values make vertical runs inside one X as well.
    auto steps = RandomWalk(100000, 13);
    for (std::size_t i = 0; i < steps.size(); ++i) steps[i].X = double(i / 3);
    f.series[2]->Add(steps);

    const QRect plot = f.chart.Layout().plot;
    // Zooms in around the pixel of a point of Series1, so its line stays in view.
    const auto zoomAtPoint = [&](std::size_t i, int half) {
        const ChartLayout layout = f.chart.Layout();
        const QPoint at(int(layout.x.map.Snap(f.series[0]->X(i))), int(layout.y.map.Snap(f.series[0]->Y(i))));
        Drag(f.chart, Qt::LeftButton, at - QPoint(half, half), at + QPoint(half, half));
    };
    const struct {
        const char* view;
        std::function<void()> go;
    } views[] = {
        {"automatic", [] {}},
        {"zoomed", [&] { zoomAtPoint(30000, 150); }},
        {"zoomed to a few points", [&] { zoomAtPoint(70000, 20); }},
        {"about two points per column",
         [&] {
             zoomAtPoint(60000, 42);
             zoomAtPoint(60000, 42);
         }},
        {"far zoomed",
         [&] {
             for (int k = 0; k < 4; ++k) zoomAtPoint(50000, 20);
         }},
        {"panned", [&] { Drag(f.chart, Qt::RightButton, plot.center(), plot.center() + QPoint(-150, 90)); }},
        {"window narrower", [&] { f.chart.resize(333, 250); }},
    };
    for (const auto& v : views) {
        Drag(f.chart, Qt::LeftButton, plot.center(), plot.center() - QPoint(50, 50));  // automatic again
        v.go();
        const QImage fast = SeriesDrawing(f.chart, f.series, false);
        EXPECT_EQ(DifferentPixels(fast, SeriesDrawing(f.chart, f.series, true)), 0) << v.view;
        EXPECT_GT(CountColour(fast, kRed), 100u) << v.view;
    }
}

TEST(SeriesDrawing, TinyChartsDrawEverySegmentsPicture) {
    for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(40, 30), QSize(2000, 12)}) {
        ChartFixture f;
        f.series[0]->Add(RandomWalk(500, 5));
        f.chart.resize(size);
        EXPECT_EQ(DifferentPixels(SeriesDrawing(f.chart, f.series, false), SeriesDrawing(f.chart, f.series, true)), 0)
            << size.width() << "x" << size.height();
    }
}

// Values far from the usual: the drawing stays exact where the values are
// finite and never fails where they are not.
TEST(SeriesDrawing, ExtremeValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<pidcore::Point> points;
        bool finite;
    } cases[] = {
        {"huge", {{0, -1e300}, {1, 1e300}, {2, 0}, {3, 1e300}}, true},
        {"one X", {{5, 1}, {5, 3}, {5, -2}, {5, 0}}, true},
        {"large X, small steps", {{1e17, 0}, {1e17 + 16, 1}, {1e17 + 32, -1}, {1e17 + 48, 0.5}}, true},
        {"tiny", {{0, 1e-300}, {1e-300, 0}, {2e-300, 3e-300}}, true},
        {"not a number", {{0, 1}, {1, nan}, {2, 2}, {3, 0}}, false},
        {"infinite", {{0, 1}, {1, inf}, {2, -inf}, {3, 0}}, false},
    };
    for (const auto& c : cases) {
        ChartFixture f;
        f.series[0]->Add(c.points);
        if (c.finite) {
            const QImage fast = SeriesDrawing(f.chart, f.series, false);
            EXPECT_EQ(DifferentPixels(fast, SeriesDrawing(f.chart, f.series, true)), 0) << c.name;
            EXPECT_GT(CountColour(fast, kRed), 0u) << c.name;
        }
        EXPECT_FALSE(f.chart.Render().isNull()) << c.name;
        const QRect plot = f.chart.Layout().plot;
        Drag(f.chart, Qt::LeftButton, plot.center(), plot.center() + QPoint(30, 30));
        Drag(f.chart, Qt::RightButton, plot.center(), plot.center() + QPoint(-30, 30));
        EXPECT_FALSE(f.chart.Render().isNull()) << c.name;
    }
}

}  // namespace pidui
