#include "chart_export.h"

#include <pidplot/auto_range.h>
#include <pidplot/bitmap_file.h>
#include <pidplot/chart_image.h>
#include <pidplot/chart_render.h>
#include <pidplot/png_file.h>
#include <pidtext/series_titles.h>

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <cmath>

namespace pidbatchqt {

QImage NewScreenImage(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpiX = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
    const int dpiY = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
    return pidplot::NewChartImage(size, dpiX, dpiY, screen ? screen->devicePixelRatio() : 1.0);
}

QImage DrawChart(QSize size, const std::vector<const pidplot::TLineSeries*>& series, bool legend) {
    QImage image = NewScreenImage(size);
    pidplot::ChartScene scene = pidplot::AutoRangedScene(series, QLocale::system());
    scene.legend = legend;
    scene.xTitle = QString::fromUtf8(pidtext::kStepTitle);
    pidplot::RenderChart(image, scene);
    return image;
}

void SaveImage(const pidbatch::ImageRequest& request, const QImage& image) {
    if (request.format == pidbatch::ImageFormat::Bmp) {
        pidplot::SaveBitmapFile(request.file, image, QGuiApplication::primaryScreen(), pidstorage::kScriptOutput);
        return;
    }
    pidplot::SavePngFile(request.file, image, pidstorage::kScriptOutput);
}

void SaveChartImage(const pidbatch::ImageRequest& request, const std::vector<const pidplot::TLineSeries*>& series) {
    SaveImage(request, DrawChart(QSize(request.width, request.height), series, request.legend));
}

}  // namespace pidbatchqt
