// The chart on a screen with several device pixels to a logical one (ctest
// also runs this at a scale factor of 2): drawn and exported in the screen's
// own pixels, lines one device pixel wide, text at the screen's resolution.
#include "chart_fixture.h"

#include <pidplot/chart_render.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pidui {

using pidplot::ChartLabelFont;
using pidplot::ChartLayout;

TEST(DevicePixels, ChartDrawsAndExportsInDevicePixels) {
    ChartFixture f;
    f.series[0]->Add(RandomWalk(1000, 3));
    const qreal ratio = f.chart.devicePixelRatioF();
    if (const char* factor = std::getenv("QT_SCALE_FACTOR")) {
        ASSERT_EQ(ratio, std::atof(factor));
    }
    const QSize device(qRound(760 * ratio), qRound(558 * ratio));

    const QImage image = f.chart.Render();
    ASSERT_EQ(image.size(), device);
    const ChartLayout layout = f.chart.Layout();
    EXPECT_LT(layout.plot.right(), device.width());
    EXPECT_GT(layout.plot.right(), device.width() * 9 / 10);

    // The frame's top edge is one device pixel: black on it, not above or
    // below it, in a column clear of the grid and the curve.
    int checked = 0;
    for (int x = layout.plot.left() + 5; x < layout.plot.right() - 5 && checked < 20; ++x) {
        if (image.pixelColor(x, layout.plot.top() + 1) != QColor(Qt::white)) continue;
        EXPECT_EQ(image.pixelColor(x, layout.plot.top()), QColor(Qt::black)) << x;
        EXPECT_EQ(image.pixelColor(x, layout.plot.top() - 1), QColor(Qt::white)) << x;
        ++checked;
    }
    EXPECT_EQ(checked, 20);

    // Labels at the screen's resolution: text as tall as the ratio makes it.
    const QFontMetrics logical(ChartLabelFont(), &f.chart);
    const QFontMetrics onImage(ChartLabelFont(), &image);
    EXPECT_NEAR(onImage.height(), logical.height() * ratio, ratio + 1);

    // The export has the size of what the screen shows.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    f.chart.SaveToBitmapFile("tmp.bmp");
    QFile file("tmp.bmp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    QDir::setCurrent(previous);
    ASSERT_GT(bmp.size(), 26);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 18), device.width());
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), device.height());
}

// The pointer moves in logical pixels; the zoom takes the values under it.
TEST(DevicePixels, ZoomTakesTheValuesUnderThePointer) {
    ChartFixture f;
    f.series[0]->Add(RandomWalk(1000, 4));
    const qreal ratio = f.chart.devicePixelRatioF();
    const ChartLayout before = f.chart.Layout();
    const QPoint from = (QPointF(before.plot.topLeft() + QPoint(100, 60)) / ratio).toPoint();
    const QPoint to = from + QPoint(120, 90);
    Drag(f.chart, Qt::LeftButton, from, to);
    const ChartLayout after = f.chart.Layout();
    EXPECT_EQ(after.x.map.min, before.x.map.ValueAt(from.x() * ratio));
    EXPECT_EQ(after.x.map.max, before.x.map.ValueAt(to.x() * ratio));
    EXPECT_EQ(after.y.map.min, before.y.map.ValueAt(to.y() * ratio));
    EXPECT_EQ(after.y.map.max, before.y.map.ValueAt(from.y() * ratio));
}

}  // namespace pidui
