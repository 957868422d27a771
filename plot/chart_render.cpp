#include <pidplot/chart_render.h>

#include "axes_painter.h"
#include "segment_raster.h"
#include "series_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pidplot {
namespace {

// The reference's dashes at 96 dots per inch: 5 pixels on, 3 off.
constexpr int kDashOn = 5;
constexpr int kDashPeriod = 8;

// A colour halfway to white.
QColor Lighter(QColor colour) {
    return QColor((colour.red() + 255) / 2, (colour.green() + 255) / 2, (colour.blue() + 255) / 2);
}

struct LegendEntry {
    QString title;
    QColor colour;
    bool dashed;
    QRect box;  // sample and title
};

struct Legend {
    std::vector<LegendEntry> entries;
    int height = 0;  // with the gap below it
};

// The legend's entries in rows from the top margin down, as many to a row as
// fit between the side margins, each row against the right margin.
Legend PlaceLegend(const ChartScene& scene, const QFontMetrics& metrics, QSize size, int scale) {
    Legend legend;
    if (!scene.legend) return legend;
    for (const TLineSeries* series : scene.series)
        if (!series->Title().isEmpty()) legend.entries.push_back({series->Title(), series->Color(), false, {}});
    if (!scene.reference.empty()) legend.entries.push_back({QString::fromUtf8(kReferenceTitle), kGrey, true, {}});
    if (legend.entries.empty()) return legend;

    const int left = 1 + MarginX(size);
    const int right = size.width() - 2 - MarginX(size);
    const int gap = kEntryGap * scale;
    int top = MarginY(size);
    std::size_t rowStart = 0;
    int rowWidth = 0;
    const auto closeRow = [&](std::size_t end) {
        int x = right - rowWidth + 1;
        for (std::size_t i = rowStart; i < end; ++i) {
            legend.entries[i].box.moveTo(x, top);
            x += legend.entries[i].box.width() + gap;
        }
        top += metrics.height();
        rowStart = end;
        rowWidth = 0;
    };
    for (std::size_t i = 0; i < legend.entries.size(); ++i) {
        LegendEntry& entry = legend.entries[i];
        entry.box.setSize(
            QSize((kSampleLength + kSampleGap) * scale + metrics.horizontalAdvance(entry.title), metrics.height()));
        const int widthWith = rowWidth + (i > rowStart ? gap : 0) + entry.box.width();
        if (i > rowStart && widthWith > right - left + 1) closeRow(i);
        rowWidth += (i > rowStart ? gap : 0) + entry.box.width();
    }
    closeRow(legend.entries.size());
    legend.height = top - MarginY(size) + kLabelGap * scale;
    return legend;
}

ChartRoom RoomFor(const ChartScene& scene, const Legend& legend, const QFontMetrics& metrics) {
    ChartRoom room;
    room.top = legend.height;
    if (scene.legend && !scene.xTitle.isEmpty()) room.bottom = kLabelGap + metrics.height();
    return room;
}

void DrawLegend(QPainter& painter, const Legend& legend, int scale) {
    for (const LegendEntry& entry : legend.entries) {
        const int y = entry.box.center().y();
        QPen pen(entry.colour, 0);
        if (entry.dashed) pen.setDashPattern({qreal(kDashOn * scale), qreal((kDashPeriod - kDashOn) * scale)});
        painter.setPen(pen);
        painter.drawLine(entry.box.left(), y, entry.box.left() + kSampleLength * scale - 1, y);
        painter.setPen(entry.dashed ? QColor(Qt::black) : entry.colour);
        const QRect text = entry.box.adjusted((kSampleLength + kSampleGap) * scale, 0, 0, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, entry.title);
    }
}

// Centred under the plot, below the bottom labels.
void DrawXTitle(QPainter& painter, const ChartLayout& layout, const QString& title) {
    const QFontMetrics metrics = painter.fontMetrics();
    const int top = layout.plot.bottom() + 2 + kAxisTick + kLabelGap + metrics.height() + kLabelGap;
    painter.setPen(Qt::black);
    painter.drawText(QRect(layout.plot.left(), top, layout.plot.width(), metrics.height()), Qt::AlignCenter, title);
}

}  // namespace

QFont ChartLabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    return font;
}

ChartLayout LayoutFor(QSize size, const QPaintDevice* device, const ChartScene& scene) {
    const QFontMetrics metrics(ChartLabelFont(), device);
    const Legend legend = PlaceLegend(scene, metrics, size, PixelScale(*device));
    return LayoutChart(size, metrics, scene.locale, scene.x, scene.y, RoomFor(scene, legend, metrics));
}

void RenderChart(QImage& image, const ChartScene& scene) {
    const int scale = PixelScale(image);
    const QFontMetrics metrics(ChartLabelFont(), &image);
    const Legend legend = PlaceLegend(scene, metrics, image.size(), scale);
    const ChartLayout layout =
        LayoutChart(image.size(), metrics, scene.locale, scene.x, scene.y, RoomFor(scene, legend, metrics));
    {
        QPainter painter(&image);
        painter.setFont(ChartLabelFont());
        painter.fillRect(image.rect(), Qt::white);
        DrawBevel(painter, image.size());
        DrawAxes(painter, layout, image.size());
        DrawLegend(painter, legend, scale);
        if (scene.legend && !scene.xTitle.isEmpty()) DrawXTitle(painter, layout, scene.xTitle);
    }
    // The series go straight into the pixels, after everything else, the
    // reference behind them.
    const QRect& plot = layout.plot;
    const PixelClip clip{plot.left(), plot.top(), plot.right(), plot.bottom()};
    for (const TLineSeries* series : scene.reference) {
        SegmentRaster raster(image, clip, Lighter(series->Color()).rgb());
        raster.SetDash(kDashOn * scale, kDashPeriod * scale);
        DrawSeries(raster, clip, series->Points(), layout.x.map, layout.y.map);
    }
    for (const TLineSeries* series : scene.series) {
        SegmentRaster raster(image, clip, series->Color().rgb());
        DrawSeries(raster, clip, series->Points(), layout.x.map, layout.y.map);
    }
}

}  // namespace pidplot
