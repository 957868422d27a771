#include "map_export.h"

#include "chart_export.h"

#include <pidplot/stability_map_image.h>

#include <QLocale>

namespace pidbatchqt {
namespace {

pidplot::MapAxis AxisOf(const pidbatch::MapAxisRequest& axis, const pidplot::MapLoop& loop) {
    if (!axis.range) return pidplot::AutomaticMapAxis(loop, axis.line);
    return {axis.line, axis.range->low, axis.range->high};
}

}  // namespace

void SaveStabilityMap(const pidbatch::ImageRequest& image, const pidbatch::StabilityMapRequest& map,
                      const pidplot::MapLoop& loop, unsigned threads) {
    QImage drawn = NewScreenImage(QSize(image.width, image.height));
    pidplot::DrawStabilityMap(drawn, loop, AxisOf(map.x, loop), AxisOf(map.y, loop), QLocale::system(), threads);
    SaveImage(image, drawn);
}

}  // namespace pidbatchqt
