// The parts of a framed plot that every drawing of this library shares: the
// image's bevel, the dotted grid, the frame with its two-pixel axes, the
// ticks and the labels of a ChartLayout.
#pragma once

#include <pidplot/chart_layout.h>

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QSize>

namespace pidplot {

inline const QColor kGrey(128, 128, 128);

// A legend's sizes at 96 dots per inch: a line sample, the space between it
// and its text, and between entries.
inline constexpr int kSampleLength = 20;
inline constexpr int kSampleGap = 4;
inline constexpr int kEntryGap = 12;

// Device pixels to a pixel of a 96 dots per inch screen.
int PixelScale(const QPaintDevice& device);

// A light edge at the top and left of an image of size, a shadow at the
// bottom and right.
void DrawBevel(QPainter& painter, QSize size);

// Dotted lines through the labels, inside the plot.
void DrawGrid(QPainter& painter, const ChartLayout& layout);

void DrawFrameAndAxes(QPainter& painter, const QRect& plot);

// A tick at each label, and three minor ones between labels; minorX false
// leaves the bottom axis's minor ticks out (a log axis draws its own).
void DrawTicks(QPainter& painter, const ChartLayout& layout, bool minorX = true);

// The labels, each within the bevel of an image of size.
void DrawLabels(QPainter& painter, const ChartLayout& layout, QSize size);

// The grid (where asked for), the frame and axes, the ticks and the labels,
// in that order.
struct AxesStyle {
    bool grid = true;
    bool minorX = true;
};
void DrawAxes(QPainter& painter, const ChartLayout& layout, QSize size, AxesStyle style = {});

}  // namespace pidplot
