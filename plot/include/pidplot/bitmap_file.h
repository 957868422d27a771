// A drawing saved as a BMP file in a screen's colour depth.
#pragma once

#include <pidstorage/atomic_file.h>

#include <QImage>

#include <string>

class QScreen;

namespace pidplot {

// Writes image as an uncompressed BMP file of the bits per pixel a screen of
// screen's depth has (32 without a screen), replacing any file of that name
// atomically, as rules say where that cannot be done. Throws
// pidstorage::EFileError.
void SaveBitmapFile(const std::string& fileName, const QImage& image, const QScreen* screen,
                    pidstorage::SaveRules rules);

}  // namespace pidplot
