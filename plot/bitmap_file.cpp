#include "bitmap_file.h"

#include "bitmap_encoder.h"

#include <pidstorage/atomic_file.h>

#include <QScreen>

void SaveBitmapFile(const std::string& fileName, const QImage& image, const QScreen* screen) {
    const int depth = screen ? screen->depth() : 32;
    pidstorage::SaveFileAtomically(fileName, EncodeBitmap(image, BitmapBitsForDepth(depth)));
}
