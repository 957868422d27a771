// Helpers shared by the chart tests: a chart of the window's size with the
// window's three series, and pixel queries on its images.
#pragma once

#include "series_points.h"

#include <pidui/chart.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pidui {

inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 128, 0);
inline const QColor kBlue(0, 0, 255);

struct ChartFixture {
    ChartFixture() : chart(nullptr) {
        chart.resize(760, 558);
        chart.SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        series = {chart.AddSeries(kRed), chart.AddSeries(kGreen), chart.AddSeries(kBlue)};
    }

    TChart chart;
    std::vector<pidplot::TLineSeries*> series;
};

inline std::size_t CountColour(const QImage& image, QColor colour, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    std::size_t n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}

// Mouse input as the window system delivers it to the widget.
inline void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Press at from, move in a few steps to to, release there.
inline void Drag(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to) {
    SendMouse(widget, QEvent::MouseButtonPress, button, button, from);
    for (int k = 1; k <= 4; ++k) SendMouse(widget, QEvent::MouseMove, Qt::NoButton, button, from + (to - from) * k / 4);
    SendMouse(widget, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

}  // namespace pidui
