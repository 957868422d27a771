// The legend with the X axis's title, and the reference kept behind later
// runs.
#include "chart_fixture.h"

#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <vector>

namespace pidui {

using pidplot::ChartLayout;
using pidseries::PointStore;

namespace {

std::vector<pidcore::Point> Flat(std::size_t n, double y) {
    std::vector<pidcore::Point> points(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = {double(i), y};
    return points;
}

// Pixels near colour (text is smoothed: its ink is only close to it).
std::size_t NearColour(const QImage& image, QColor colour, QRect area) {
    std::size_t n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60 &&
                std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

}  // namespace

// Off at first; on, the titles above the plot in their series' colours and
// the X title below the bottom labels; off again, the chart as before.
TEST(ChartLegend, TitlesAboveThePlotAndTheXTitleBelowTheLabels) {
    ChartFixture f;
    const char* titles[] = {"Normal", "Scaled", "Setpoint"};
    for (int i = 0; i < 3; ++i) {
        f.series[i]->SetTitle(titles[i]);
        f.series[i]->Add(RandomWalk(500, i + 1));
    }
    f.chart.SetXTitle("Step");
    EXPECT_FALSE(f.chart.LegendShown());
    const QImage plain = f.chart.Render();
    const ChartLayout plainLayout = f.chart.Layout();

    f.chart.SetLegendShown(true);
    const QImage titled = f.chart.Render();
    const ChartLayout layout = f.chart.Layout();
    EXPECT_GT(layout.plot.top(), plainLayout.plot.top());
    EXPECT_LT(layout.plot.bottom(), plainLayout.plot.bottom());
    for (const QColor colour : {kRed, kGreen, kBlue}) {
        EXPECT_EQ(NearColour(plain, colour, QRect(1, 1, plain.width() - 2, plainLayout.plot.top() - 2)), 0u);
        EXPECT_GT(NearColour(titled, colour, QRect(1, 1, titled.width() - 2, layout.plot.top() - 2)), 20u)
            << colour.name().toStdString();
    }
    // The X title: a line of text under the bottom labels.
    const int lineHeight = QFontMetrics(pidplot::ChartLabelFont(), &titled).height();
    const int labelsBottom = layout.plot.bottom() + 2 + pidplot::kAxisTick + pidplot::kLabelGap + lineHeight;
    EXPECT_GT(NearColour(titled, Qt::black, QRect(layout.plot.left(), labelsBottom, layout.plot.width(), lineHeight)),
              10u);

    f.chart.SetLegendShown(false);
    EXPECT_EQ(f.chart.Render(), plain);

    // A chart too small for it still draws what fits.
    f.chart.SetLegendShown(true);
    f.chart.KeepReference();
    for (const QSize size : {QSize(1, 1), QSize(40, 30), QSize(120, 400)}) {
        f.chart.resize(size);
        EXPECT_EQ(f.chart.Render().size(), size);
    }
}

// Kept curves stay behind later runs, lighter and dashed in their colours,
// in the ranges too, until cleared.
TEST(ChartReference, KeptCurvesStayBehindLaterRunsLighterAndDashed) {
    ChartFixture f;
    f.series[0]->Add(Flat(1000, 1));
    f.series[2]->Add(std::vector<pidcore::Point>{{0, 0}, {999, 2}});
    EXPECT_FALSE(f.chart.HasReference());
    f.chart.KeepReference();
    EXPECT_TRUE(f.chart.HasReference());
    // The next run: lower, shorter, without the blue line.
    for (pidplot::TLineSeries* s : f.series) s->Clear();
    f.series[0]->Add(Flat(500, 0.5));
    f.series[1]->Add(std::vector<pidcore::Point>{{0, 0.6}, {499, 0.6}});

    const ChartLayout layout = f.chart.Layout();
    EXPECT_EQ(layout.x.map.max, 999);  // the reference is in view
    EXPECT_EQ(layout.y.map.max, 2);
    const QImage image = f.chart.Render();
    const QRect plot = layout.plot.adjusted(1, 1, -1, -1);
    const QColor lightRed(255, 127, 127), lightBlue(127, 127, 255);
    const int row = int(layout.y.map.Snap(1));
    const std::size_t dashes = CountColour(image, lightRed, QRect(plot.left(), row, plot.width(), 1));
    EXPECT_GT(dashes, std::size_t(plot.width()) / 2);
    EXPECT_LT(dashes, std::size_t(plot.width()) * 3 / 4);
    EXPECT_EQ(CountColour(image, lightRed, plot), dashes);
    EXPECT_GT(CountColour(image, lightBlue, plot), std::size_t(plot.width()) / 2);
    // The new run on top, solid, in the full colours.
    EXPECT_EQ(CountColour(image, kRed, plot), std::size_t(layout.x.map.Snap(499) - plot.left() + 1));
    EXPECT_GT(CountColour(image, kGreen, plot), 0u);

    f.chart.ClearReference();
    EXPECT_FALSE(f.chart.HasReference());
    const QImage cleared = f.chart.Render();
    EXPECT_EQ(CountColour(cleared, lightRed), 0u);
    EXPECT_EQ(CountColour(cleared, lightBlue), 0u);
    EXPECT_EQ(f.chart.Layout().x.map.max, 499);
}

// The reference shares the points, never copies them, and stays in the
// chart's memory budget: kept on a budget with no room for a copy, it leaves
// the next run too little room until it is cleared.
TEST(ChartReference, SharesThePointsWithinTheChartsBudget) {
    const auto walk = RandomWalk(4 * PointStore::kChunkSize, 3);
    PointStore probe(nullptr);
    probe.Append(walk);
    // Room for one run and a chunk being filled: not for two runs.
    TChart chart(nullptr, probe.Bytes() + PointStore::ChunkBytes());
    pidplot::TLineSeries* series = chart.AddSeries(kRed);
    series->Add(walk);
    chart.KeepReference();
    auto kept = series->SharePoints();
    EXPECT_EQ(kept.use_count(), 3);  // the series, the reference and this test
    series->Clear();
    EXPECT_EQ(kept->Count(), walk.size());
    kept.reset();
    EXPECT_THROW(series->Add(walk), pidtext::EOutOfMemory);
    chart.ClearReference();
    series->Clear();
    EXPECT_NO_THROW(series->Add(walk));
}

}  // namespace pidui
