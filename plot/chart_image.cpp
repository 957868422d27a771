#include <pidplot/chart_image.h>

#include <pidtext/resource_errors.h>

#include <cmath>

namespace pidplot {

QImage NewChartImage(QSize deviceSize, int logicalDpiX, int logicalDpiY, qreal pixelRatio) {
    QImage image(deviceSize, QImage::Format_RGB32);
    if (image.isNull()) throw pidtext::EOutOfResources();
    image.setDotsPerMeterX(int(std::lround(logicalDpiX * pixelRatio / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(logicalDpiY * pixelRatio / 0.0254)));
    return image;
}

}  // namespace pidplot
