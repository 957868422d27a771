// Exact drawing of 1-pixel lines between integer pixels straight into a
// 32-bit image, clipped to a rectangle. Every pixel of a segment is a pure
// function of its two ends (both drawn), however far outside the clip they
// lie, so a segment looks the same whoever draws it.
#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>

struct TPixelClip {
    std::int64_t left, top, right, bottom;  // inclusive
};

class TSegmentRaster {
public:
    // image must be Format_RGB32 or (A)RGB32 and outlive the raster.
    TSegmentRaster(QImage& image, TPixelClip clip, QRgb color);

    void Draw(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

private:
    void Plot(std::int64_t x, std::int64_t y) {
        if (y < clip_.top || y > clip_.bottom || x < clip_.left || x > clip_.right) return;
        reinterpret_cast<QRgb*>(bits_ + y * stride_)[x] = color_;
    }

    uchar* bits_;
    qsizetype stride_;
    TPixelClip clip_;
    QRgb color_;
};
