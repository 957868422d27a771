// The chart of a batch run as an image file: drawn as the window draws it at
// that size, before any zoom or pan.
#pragma once

#include <pidbatch/command_line.h>
#include <pidplot/line_series.h>

#include <QImage>
#include <QSize>

#include <vector>

namespace pidbatchqt {

// An image of size to draw on, at the resolution of the application's screen,
// as the window's figures have. Needs a QGuiApplication.
QImage NewScreenImage(QSize size);

// The series drawn in order over their automatic ranges, labels in the
// user's locale, text at the resolution of the application's screen; with
// legend, the legend (of the series' titles) and the X axis titled as the
// window titles it. Needs a QGuiApplication.
QImage DrawChart(QSize size, const std::vector<const pidplot::TLineSeries*>& series, bool legend = false);

// Writes image to request.file, as PNG or as BMP in the screen's colour depth
// (as the window's tmp.bmp), replacing the file atomically. Throws
// pidstorage::EFileError, pidtext::EOutOfResources.
void SaveImage(const pidbatch::ImageRequest& request, const QImage& image);

// The chart drawn at the request's size and written by SaveImage.
void SaveChartImage(const pidbatch::ImageRequest& request, const std::vector<const pidplot::TLineSeries*>& series);

}  // namespace pidbatchqt
