// A drawing saved as a PNG file.
#pragma once

#include <pidstorage/atomic_file.h>

#include <QImage>

#include <string>

namespace pidplot {

// Writes image as a PNG file, replacing any file of that name atomically, as
// rules say where that cannot be done. Throws pidstorage::EFileError, or
// pidtext::EOutOfResources when it cannot be encoded.
void SavePngFile(const std::string& fileName, const QImage& image, pidstorage::SaveRules rules);

}  // namespace pidplot
