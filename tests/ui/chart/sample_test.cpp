// Writes pictures of a typical chart for a person to look at
// (chart-sample*.png in the build directory).
#include "chart_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pidui {

TEST(ChartSample, WritesPicture) {
    ChartFixture f;
    for (int i = 0; i < 300; ++i) {
        const double setpoint = i < 100 ? 0 : i < 200 ? 50 : 20;
        AddPoint(*f.series[0], i, setpoint + 15 * std::exp(-0.03 * (i % 100)) * std::sin(0.3 * i));
        AddPoint(*f.series[1], i, setpoint + 8 * std::exp(-0.05 * (i % 100)) * std::cos(0.2 * i));
        AddPoint(*f.series[2], i, setpoint);
    }
    const QImage image = f.chart.Render();
    ASSERT_TRUE(image.save(PIDCHART_SAMPLE_DIR "/chart-sample.png"));
    EXPECT_GT(CountColour(image, kBlue), 250u);

    // The same zoomed in, labels in German, and the empty chart.
    f.chart.SetLocale(QLocale(QLocale::German, QLocale::Germany));
    const QRect plot = f.chart.Layout().plot;
    Drag(f.chart, Qt::LeftButton, plot.topLeft() + QPoint(240, 20), plot.topLeft() + QPoint(420, 200));
    ASSERT_TRUE(f.chart.Render().save(PIDCHART_SAMPLE_DIR "/chart-sample-zoomed.png"));
    ChartFixture empty;
    ASSERT_TRUE(empty.chart.Render().save(PIDCHART_SAMPLE_DIR "/chart-sample-empty.png"));
}

}  // namespace pidui
