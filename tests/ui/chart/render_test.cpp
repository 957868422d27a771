// What the chart draws: frame, axes, labels and the three series.
#include "chart_fixture.h"

#include "axis_labels.h"
#include <pidplot/chart_render.h>

#include <gtest/gtest.h>

#include <cmath>

namespace pidui {

using pidplot::ChartLabelFont;
using pidplot::FormatAxisLabel;
using pidplot::LabelValues;
using pidplot::AxisLayout;
using pidplot::ChartLayout;
using pidplot::TLineSeries;
using pidplot::kAxisTick;

namespace {

bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

// Dark pixels of image inside area.
int DarkPixels(const QImage& image, QRect area) {
    int n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsDark(image.pixelColor(x, y))) ++n;
    return n;
}

void AddLine(TLineSeries* s, std::initializer_list<pidcore::Point> points) {
    s->Add(std::span<const pidcore::Point>(points.begin(), points.size()));
}

}  // namespace

TEST(ChartRender, EmptyChartHasFrameAxesAndTwoZeroLabels) {
    ChartFixture f;
    const QImage image = f.chart.Render();
    const ChartLayout layout = f.chart.Layout();
    const QRect plot = layout.plot;
    ASSERT_EQ(layout.x.labels, std::vector<double>{0.0});
    ASSERT_EQ(layout.y.labels, std::vector<double>{0.0});

    // The frame: every pixel of the plot rectangle's edges is black.
    for (int x = plot.left(); x <= plot.right(); ++x) {
        EXPECT_EQ(image.pixelColor(x, plot.top()), QColor(Qt::black)) << x;
        EXPECT_EQ(image.pixelColor(x, plot.bottom()), QColor(Qt::black)) << x;
    }
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        EXPECT_EQ(image.pixelColor(plot.left(), y), QColor(Qt::black)) << y;
        EXPECT_EQ(image.pixelColor(plot.right(), y), QColor(Qt::black)) << y;
    }
    // One "0" beside the middle of the left axis and one under the middle of
    // the bottom axis; no other text anywhere outside the plot.
    const int midY = plot.center().y();
    const int midX = plot.center().x();
    const QRect leftLabel(0, midY - 10, plot.left() - 8, 21);
    const QRect bottomLabel(midX - 10, plot.bottom() + 8, 21, image.height() - plot.bottom() - 8);
    EXPECT_GT(DarkPixels(image, leftLabel), 5);
    EXPECT_GT(DarkPixels(image, bottomLabel), 5);
    const QRect axes = plot.adjusted(-2 - kAxisTick, 0, 0, 2 + kAxisTick);
    const int outside = DarkPixels(image, image.rect()) - DarkPixels(image, axes) - DarkPixels(image, leftLabel) -
                        DarkPixels(image, bottomLabel);
    EXPECT_EQ(outside, 0);
    // The two labels read the same: their pixels match.
    EXPECT_EQ(DarkPixels(image, leftLabel), DarkPixels(image, bottomLabel));
}

TEST(ChartRender, SeriesLieInTheirColoursWithExtremesOnTheFrame) {
    ChartFixture f;
    AddLine(f.series[0], {{0, 1}, {10, 1}});  // lowest: the bottom edge
    AddLine(f.series[1], {{0, 2}, {10, 2}});  // the middle
    AddLine(f.series[2], {{0, 3}, {10, 3}});  // highest: the top edge
    const QImage image = f.chart.Render();
    const QRect plot = f.chart.Layout().plot;
    const struct {
        int row;
        QColor colour;
    } rows[] = {{plot.bottom(), kRed}, {(plot.top() + plot.bottom()) / 2, kGreen}, {plot.top(), kBlue}};
    for (const auto& r : rows) {
        for (int x = plot.left(); x <= plot.right(); ++x)
            ASSERT_EQ(image.pixelColor(x, r.row), r.colour) << "row " << r.row << " column " << x;
        EXPECT_NE(image.pixelColor(plot.left() - 3, r.row), r.colour);  // clipped at the frame
    }
}

TEST(ChartRender, LaterSeriesCoverEarlierOnes) {
    const struct {
        std::vector<int> drawn;  // which of the three series hold the same line
        QColor visible;
    } cases[] = {{{0, 1, 2}, kBlue}, {{0, 1}, kGreen}, {{0, 2}, kBlue}, {{0}, kRed}};
    for (const auto& c : cases) {
        ChartFixture f;
        for (int s : c.drawn) AddLine(f.series[s], {{0, 0}, {5, 5}});
        const QImage image = f.chart.Render();
        const QRect plot = f.chart.Layout().plot;
        EXPECT_EQ(image.pixelColor(plot.bottomLeft()), c.visible);
        EXPECT_EQ(image.pixelColor(plot.topRight()), c.visible);
        EXPECT_EQ(image.pixelColor(plot.center()), c.visible);
    }
}

TEST(ChartRender, SinglePointShowsNothingAndEqualValuesLieOnTheMiddle) {
    ChartFixture f;
    AddPoint(*f.series[0], 3, 7);
    const QImage one = f.chart.Render();
    EXPECT_EQ(CountColour(one, kRed), 0u);
    const ChartLayout layout = f.chart.Layout();
    ASSERT_EQ(layout.x.labels, std::vector<double>{3.0});
    ASSERT_EQ(layout.y.labels, std::vector<double>{7.0});

    AddPoint(*f.series[0], 9, 7);
    const QImage flat = f.chart.Render();
    const QRect plot = f.chart.Layout().plot;
    const int middle = (plot.top() + plot.bottom()) / 2;
    EXPECT_EQ(CountColour(flat, kRed, QRect(plot.left(), middle, plot.width(), 1)), std::size_t(plot.width()));
    EXPECT_EQ(CountColour(flat, kRed), std::size_t(plot.width()));
}

// The chart's label step fits its labels with 10 % to spare, and the next
// smaller step of the sequence (if allowed) would not.
TEST(ChartRender, LabelStepIsTheSmallestThatFits) {
    const struct {
        double min, max;
    } ranges[] = {{0, 1}, {0, 7}, {-5, 5}, {0, 1000}, {0, 123456}, {0, 1e-6}, {2, 2.5}, {1e6, 1e6 + 1}};
    for (const auto& r : ranges) {
        ChartFixture f;
        AddLine(f.series[0], {{r.min, r.min}, {r.max, r.max}});
        const ChartLayout layout = f.chart.Layout();
        const QImage probe = f.chart.Render();
        const QFontMetrics metrics(QFont("Arial", 8), &probe);
        for (const AxisLayout* axis : {&layout.x, &layout.y}) {
            const bool vertical = axis == &layout.y;
            SCOPED_TRACE(testing::Message() << r.min << ".." << r.max << (vertical ? " left" : " bottom"));
            const auto labelSize = [&](double step) {
                int size = metrics.height();
                if (!vertical) {
                    size = 0;
                    for (double v : LabelValues(r.min, r.max, step))
                        size = std::max(size, metrics.horizontalAdvance(FormatAxisLabel(v, QLocale(QLocale::English))));
                }
                return size;
            };
            const double step = axis->step;
            const double exponent = std::floor(std::log10(step) + 1e-9);
            const double mantissa = step / std::pow(10.0, exponent);
            ASSERT_TRUE(std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6)
                << step;
            if (r.max - r.min >= 1) {
                EXPECT_GE(step, 1.0);
            }
            const double perUnit = std::abs(axis->map.to - axis->map.from) / (r.max - r.min);
            EXPECT_GE(step * perUnit, 1.1 * labelSize(step));
            const double smaller = step / (std::abs(mantissa - 5) < 1e-6 ? 2.5 : 2);
            if (smaller >= (r.max - r.min >= 1 ? 1 : 1e-12) * (1 - 1e-9)) {
                EXPECT_LT(smaller * perUnit, 1.1 * labelSize(smaller));
            }
        }
    }
}

// "Arial" or its metric twin, so labels take the room they are laid out for.
TEST(ChartRender, LabelFontIsArialOrItsMetricTwin) {
    const QString family = QFontInfo(ChartLabelFont()).family();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
    EXPECT_EQ(ChartLabelFont().pointSize(), 8);
}

// A window shrunk to almost nothing still draws (what fits) without failing.
TEST(ChartRender, TinySizes) {
    for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(40, 30), QSize(2000, 12)}) {
        ChartFixture f;
        f.series[0]->Add(RandomWalk(500, 5));
        f.chart.resize(size);
        const QImage image = f.chart.Render();
        EXPECT_EQ(image.size(), size);
    }
}

}  // namespace pidui
