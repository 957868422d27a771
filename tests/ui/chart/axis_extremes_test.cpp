// The chart at the edges of the doubles: ranges up to -DBL_MAX..DBL_MAX,
// spans of one unit in the last place and sub-normal spans, under zoom and pan.
#include "chart_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace pidui {

using pidplot::ChartLabelFont;
using pidplot::AxisLayout;
using pidplot::AxisMap;
using pidplot::ChartLayout;
using pidplot::ValueRange;
using pidplot::kAxisTick;
using pidplot::kLabelGap;

namespace {

// Text is smoothed: its ink is dark, not always black.
std::size_t DarkPixels(const QImage& image, QRect area) {
    std::size_t n = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100) ++n;
        }
    return n;
}

struct ExtremeCase {
    const char* name;
    double min, max;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) { *os << c.name; }

class AxisExtremesTest : public ::testing::TestWithParam<ExtremeCase> {
protected:
    // X and Y both span the case's range: the red series rises across it,
    // the green one falls, the blue one crosses at the middle.
    AxisExtremesTest() {
        const auto [name, min, max] = GetParam();
        const double middle = min / 2 + max / 2;
        AddPoint(*f.series[0], min, min);
        AddPoint(*f.series[0], max, max);
        AddPoint(*f.series[1], min, max);
        AddPoint(*f.series[1], max, min);
        AddPoint(*f.series[2], min, middle);
        AddPoint(*f.series[2], max, middle);
    }

    static void ExpectFiniteNonEmpty(ValueRange range, const char* what) {
        EXPECT_TRUE(std::isfinite(range.min) && std::isfinite(range.max)) << what << range.min << " " << range.max;
        EXPECT_LT(range.min, range.max) << what;
    }

    ValueRange X() const {
        const auto m = f.chart.Layout().x.map;
        return {m.min, m.max};
    }
    ValueRange Y() const {
        const auto m = f.chart.Layout().y.map;
        return {m.min, m.max};
    }

    ChartFixture f;
};

TEST_P(AxisExtremesTest, EveryAxisHasAFiniteStepALabelAndItsExtremesOnTheFrame) {
    const ChartLayout layout = f.chart.Layout();
    for (const AxisLayout* axis : {&layout.x, &layout.y}) {
        EXPECT_GT(axis->step, 0);
        EXPECT_TRUE(std::isfinite(axis->step));
        ASSERT_FALSE(axis->labels.empty());
        for (double label : axis->labels) {
            EXPECT_GE(label, GetParam().min);
            EXPECT_LE(label, GetParam().max);
        }
        EXPECT_EQ(axis->map.Snap(GetParam().min), axis->map.from);
        EXPECT_EQ(axis->map.Snap(GetParam().max), axis->map.to);
    }
    // Labels, grid and curves are drawn: some text left of the plot, and all
    // three colours inside it.
    const QImage image = f.chart.Render();
    const QRect plot = layout.plot;
    EXPECT_GT(DarkPixels(image, QRect(1, plot.top() - 8, plot.left() - 8, plot.height() + 16)), 0u);
    for (QColor colour : {kRed, kGreen, kBlue}) EXPECT_GT(CountColour(image, colour, plot), 0u);
}

TEST_P(AxisExtremesTest, ZoomAndPanKeepFiniteNonEmptyRanges) {
    const QRect plot = f.chart.Layout().plot;
    // Ever deeper zooms into the lower left, then pans in every direction.
    for (int zoom = 0; zoom < 4; ++zoom) {
        Drag(f.chart, Qt::LeftButton, plot.topLeft() + QPoint(2, 2), plot.topLeft() + QPoint(40, 40));
        ExpectFiniteNonEmpty(X(), "zoomed x ");
        ExpectFiniteNonEmpty(Y(), "zoomed y ");
    }
    for (const QPoint move : {QPoint(300, 200), QPoint(-300, -200), QPoint(300, -200), QPoint(-300, 200)}) {
        for (int pan = 0; pan < 20; ++pan) {
            Drag(f.chart, Qt::RightButton, plot.center() - move / 2, plot.center() + move / 2);
            ExpectFiniteNonEmpty(X(), "panned x ");
            ExpectFiniteNonEmpty(Y(), "panned y ");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, AxisExtremesTest,
                         ::testing::Values(ExtremeCase{"UnstableRun", -1.62e308, 1.78e308},
                                           ExtremeCase{"AllDoubles", -DBL_MAX, DBL_MAX},
                                           ExtremeCase{"SmallestSubnormal", 0, 4.9406564584124654e-324},
                                           ExtremeCase{"SubnormalSpan", 4.9406564584124654e-324, 1e-320},
                                           ExtremeCase{"OneUnitInTheLastPlace", 1, std::nextafter(1.0, 2.0)},
                                           ExtremeCase{"TinyNormals", 1e-300, 3e-300},
                                           ExtremeCase{"NearTheLargest", std::nextafter(DBL_MAX, 0.0), DBL_MAX}),
                         [](const auto& info) { return info.param.name; });

// A pan that would leave the doubles stops at their edge, keeping the width.
TEST(AxisExtremes, PanStopsAtTheEdgeOfTheDoubles) {
    ChartFixture f;
    AddPoint(*f.series[0], 0, -DBL_MAX);
    AddPoint(*f.series[0], 1, DBL_MAX / 2);
    const QRect plot = f.chart.Layout().plot;
    for (int pan = 0; pan < 5; ++pan)  // dragging down shows higher values
        Drag(f.chart, Qt::RightButton, plot.center() - QPoint(0, 200), plot.center() + QPoint(0, 200));
    const AxisMap y = f.chart.Layout().y.map;
    EXPECT_EQ(y.max, DBL_MAX);
    EXPECT_NEAR(double((static_cast<long double>(y.max) - y.min) / DBL_MAX), 1.5, 1e-15);
}

// A diverging run's left labels are short exponents, so the plot keeps at
// least three quarters of the chart; a smaller range keeps grouped digits.
TEST(AxisExtremes, HugeLeftLabelsTakeTheExponentFormAndAQuarterAtMost) {
    const struct {
        double low, high;
        bool exponent;
    } cases[] = {{-1.8e250, 3.3e249, true}, {-1.62e308, 1.78e308, true}, {-9.9e14, 9.9e14, false}};
    for (const auto& c : cases) {
        ChartFixture f;
        f.series[0]->Add(std::vector<pidcore::Point>{{0, c.low}, {1, c.high}});
        const ChartLayout layout = f.chart.Layout();
        ASSERT_GE(layout.y.texts.size(), 2u);
        for (const QString& text : layout.y.texts)
            EXPECT_EQ(text.contains("E+"), c.exponent && text != "0") << text.toStdString();
        const QSize size = f.chart.DeviceSize();
        EXPECT_LE(layout.plot.left(), std::lround(size.width() * 0.03) + size.width() / 4) << c.high;
        // The labels are drawn between the bevel and the axis.
        const QImage image = f.chart.Render();
        EXPECT_EQ(DarkPixels(image, QRect(0, 0, 1, size.height())), 0u);
        EXPECT_GT(DarkPixels(image, QRect(1, layout.plot.top(), layout.plot.left() - 8, layout.plot.height())), 0u);
    }
}

// The bottom labels of long runs fit inside the chart, the last one too.
TEST(AxisExtremes, BottomLabelsStayInsideTheChart) {
    for (const double limit : {1e6, 1e7, 2147483647.0, 1e15}) {
        ChartFixture f;
        AddPoint(*f.series[0], 0, 0);
        AddPoint(*f.series[0], limit, 1);
        const QImage image = f.chart.Render();
        const ChartLayout layout = f.chart.Layout();
        const QFontMetrics metrics(ChartLabelFont(), &image);
        const int top = layout.plot.bottom() + 2 + kAxisTick + kLabelGap;
        ASSERT_GE(layout.x.labels.size(), 2u) << limit;
        for (std::size_t i = 0; i < layout.x.labels.size(); ++i) {
            const double value = layout.x.labels[i];
            const int width = metrics.horizontalAdvance(layout.x.texts[i]);
            const auto centre = layout.x.map.Snap(value);
            EXPECT_GE(centre - width / 2, 1) << value;
            EXPECT_LE(centre - width / 2 + width - 1, image.width() - 2) << value;
        }
        // Some of the last label's ink lies in its last tenth of the chart.
        EXPECT_GT(DarkPixels(image, QRect(image.width() * 9 / 10, top, image.width() / 10 - 1, metrics.height())), 0u)
            << limit;
    }
}

}  // namespace

}  // namespace pidui
