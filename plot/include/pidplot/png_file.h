// A drawing saved as a PNG file.
#pragma once

#include <QImage>

#include <string>

namespace pidplot {

// Writes image as a PNG file, replacing any file of that name atomically.
// Throws pidstorage::EFileError, or pidtext::EOutOfResources when it cannot
// be encoded.
void SavePngFile(const std::string& fileName, const QImage& image);

}  // namespace pidplot
