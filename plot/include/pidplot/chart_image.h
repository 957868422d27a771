// The image a chart is drawn into, for the screen and for files alike.
#pragma once

#include <QImage>
#include <QSize>

namespace pidplot {

// An RGB32 image of deviceSize pixels whose text gets the size it has on a
// screen of this logical resolution (dots per inch) and device pixel ratio.
// Throws pidtext::EOutOfResources when the image cannot be had.
QImage NewChartImage(QSize deviceSize, int logicalDpiX, int logicalDpiY, qreal pixelRatio);

}  // namespace pidplot
