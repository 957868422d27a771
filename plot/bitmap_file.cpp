#include <pidplot/bitmap_file.h>

#include "bitmap_encoder.h"
#include <pidstorage/atomic_file.h>

#include <QScreen>

namespace pidplot {

void SaveBitmapFile(const std::string& fileName, const QImage& image, const QScreen* screen,
                    pidstorage::SaveRules rules) {
    const int depth = screen ? screen->depth() : 32;
    pidstorage::SaveFileAtomically(fileName, EncodeBitmap(image, BitmapBitsForDepth(depth)), rules);
}

}  // namespace pidplot
