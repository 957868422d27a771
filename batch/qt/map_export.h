// The stable-region map of --stability-map as an image file, drawn as the
// window's stability window draws its map.
#pragma once

#include <pidbatch/command_line.h>
#include <pidplot/stability_map.h>

namespace pidbatchqt {

// The spectral radius of loop over map's two values, a point for each pixel
// of the plot, computed on threads threads, drawn at image's size and written
// as SaveImage writes it. An axis without a range gets the automatic one.
// Needs a QGuiApplication. Throws as SaveImage.
void SaveStabilityMap(const pidbatch::ImageRequest& image, const pidbatch::StabilityMapRequest& map,
                      const pidplot::MapLoop& loop, unsigned threads);

}  // namespace pidbatchqt
