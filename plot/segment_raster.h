// Exact drawing of 1-pixel lines straight into a 32-bit image, clipped to a
// rectangle. A segment runs between two points in fractional pixels; each
// pixel drawn is the one nearest to the true line along the segment's major
// axis (halves go upwards), and the part outside the clip is cut away along
// the segment's own direction before any rounding, so even ends far outside
// the image leave the line where it truly is. Every pixel is a pure function
// of the two ends, so a segment looks the same whoever draws it.
#pragma once

#include <QImage>
#include <QRgb>

#include <cstdint>

namespace pidplot {

struct PixelClip {
    std::int64_t left, top, right, bottom;  // inclusive
};

class SegmentRaster {
public:
    // image must be Format_RGB32 or (A)RGB32 and outlive the raster.
    SegmentRaster(QImage& image, PixelClip clip, QRgb color);

    // Ends in pixels, where pixel k covers [k - 0.5, k + 0.5); any finite or
    // infinite values (NaN draws nothing).
    void Draw(long double x0, long double y0, long double x1, long double y1);
    // Ends on whole pixels, where a pixel's centre may lie exactly halfway
    // between two: the halves go upwards, exactly.
    void Draw(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

    // Dashes from now on: along a line's major axis, on pixels at positions
    // p with p mod period below on, solid where period is 0. A pixel's place
    // decides, not the order of drawing, so the many short segments of a
    // dense series dash as one line does; a column span no longer than a
    // period counts as one pixel of its column.
    void SetDash(int on, int period);

private:
    void DrawLine(long double x0, long double y0, long double x1, long double y1, bool integral);
    bool OnDash(std::int64_t position) const {
        if (dashPeriod_ == 0) return true;
        const std::int64_t phase = position % dashPeriod_;
        return (phase < 0 ? phase + dashPeriod_ : phase) < dashOn_;
    }
    void Plot(std::int64_t x, std::int64_t y) {
        if (y < clip_.top || y > clip_.bottom || x < clip_.left || x > clip_.right) return;
        reinterpret_cast<QRgb*>(bits_ + y * stride_)[x] = color_;
    }

    uchar* bits_;
    qsizetype stride_;
    PixelClip clip_;
    QRgb color_;
    int dashOn_ = 0;
    int dashPeriod_ = 0;
};

}  // namespace pidplot
