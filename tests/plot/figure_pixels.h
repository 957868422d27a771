// For the stability figures' tests: an image as the window draws it, and
// colours looked for near a pixel, the marks being drawn smoothed.
#pragma once

#include <pidplot/chart_image.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <algorithm>
#include <cstdlib>

namespace pidplot {

inline QImage FigureImage(QSize size) { return NewChartImage(size, 96, 96, 1); }

inline bool CloseTo(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether a pixel within reach of at (across and along) is colour, within
// tolerance in each channel.
inline bool ColourNear(const QImage& image, QPoint at, QColor colour, int reach = 1, int tolerance = 40) {
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && CloseTo(image.pixelColor(p), colour, tolerance)) return true;
        }
    return false;
}

}  // namespace pidplot
