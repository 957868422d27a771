// Uncompressed BMP files: the bytes of a whole file for an image.
#pragma once

#include <QImage>

#include <string>

namespace pidplot {

// The bits per pixel of a bitmap for a screen of this colour depth:
// 32, 24, 16 (5-5-5), 8, 4 or 1.
int BitmapBitsForDepth(int screenDepth);

// The whole file: 14-byte file header, 40-byte information header, a colour
// table when bitsPerPixel <= 8, rows bottom-up padded to 4 bytes. image is
// converted as needed; at 8 bits or less its own colours form the table when
// they fit, otherwise a fixed palette and the nearest colour are used.
std::string EncodeBitmap(const QImage& image, int bitsPerPixel);

}  // namespace pidplot
