/*
 * Draws the series off-screen into an image and saves it as BMP or PNG. DrawChart takes resolution
 * and pixel ratio from the primary screen, and SaveChartImage passes its result to the writer for
 * the requested format.
 */
#include "chart_export.h"

#include <pidplot/auto_range.h>
#include <pidplot/bitmap_file.h>
#include <pidplot/chart_image.h>
#include <pidplot/chart_render.h>
#include <pidstorage/atomic_file.h>
#include <pidtext/resource_errors.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cmath>

namespace pidbatch {

QImage DrawChart(QSize size, const std::vector<const pidplot::TLineSeries*>& series) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the chart falls back to 96 dots per inch and a pixel ratio of 1.
    const int dpiX = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
    const int dpiY = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
    QImage image = pidplot::NewChartImage(size, dpiX, dpiY, screen ? screen->devicePixelRatio() : 1.0);
    pidplot::RenderChart(image, pidplot::AutoRangedScene(series, QLocale::system()));
    return image;
}

void SaveChartImage(const ImageRequest& request, const std::vector<const pidplot::TLineSeries*>& series) {
    const QImage image = DrawChart(QSize(request.width, request.height), series);
    if (request.format == ImageFormat::Bmp) {
        pidplot::SaveBitmapFile(request.file, image, QGuiApplication::primaryScreen());
        return;
    }
    // The PNG is encoded in memory first, so a failed encoding throws before the target file is
    // touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw pidtext::EOutOfResources();
    pidstorage::SaveFileAtomically(request.file, std::string_view(bytes.constData(), bytes.size()));
}

}  // namespace pidbatch
