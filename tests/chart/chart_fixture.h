// Helpers shared by the chart tests: a chart of the window's size with the
// window's three series, and pixel queries on its images.
#pragma once

#include "chart.h"

#include <QImage>

#include <cstddef>
#include <vector>

inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 128, 0);
inline const QColor kBlue(0, 0, 255);

struct TChartFixture {
    TChartFixture() : chart(nullptr) {
        chart.resize(760, 558);
        chart.SetLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        series = {chart.AddSeries(kRed), chart.AddSeries(kGreen), chart.AddSeries(kBlue)};
    }

    TChart chart;
    std::vector<TLineSeries*> series;
};

inline std::size_t CountColour(const QImage& image, QColor colour, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    std::size_t n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}
