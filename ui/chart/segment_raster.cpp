#include "segment_raster.h"

#include <algorithm>

namespace {

using Wide = __int128;

// n / d rounded to the nearest integer, halves upwards; d != 0. Generic over
// the width: 64 bits when the product cannot overflow, else 128.
template <class Int>
std::int64_t RoundDiv(Int n, Int d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const Int a = 2 * n + d;
    const Int b = 2 * d;
    Int q = a / b;
    if (a % b != 0 && a < 0) --q;
    return static_cast<std::int64_t>(q);
}

// Offset along the minor axis of the pixel step along the major one.
std::int64_t MinorOffset(std::int64_t step, std::int64_t minor, std::int64_t major) {
    constexpr std::int64_t kSafe = std::int64_t{1} << 30;  // products stay below 2^61
    if (step > -kSafe && step < kSafe && minor > -kSafe && minor < kSafe && major > -kSafe && major < kSafe)
        return RoundDiv<std::int64_t>(step * minor, major);
    return RoundDiv<Wide>(static_cast<Wide>(step) * minor, major);
}

}  // namespace

TSegmentRaster::TSegmentRaster(QImage& image, TPixelClip clip, QRgb color)
    : bits_(image.bits()), stride_(image.bytesPerLine()), clip_(clip), color_(color) {
    clip_.left = std::max<std::int64_t>(clip_.left, 0);
    clip_.top = std::max<std::int64_t>(clip_.top, 0);
    clip_.right = std::min<std::int64_t>(clip_.right, image.width() - 1);
    clip_.bottom = std::min<std::int64_t>(clip_.bottom, image.height() - 1);
}

void TSegmentRaster::Draw(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        Plot(x0, y0);
    } else if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy)) {
        // One pixel per column; only the columns inside the clip are visited.
        const std::int64_t from = std::max(std::min(x0, x1), clip_.left);
        const std::int64_t to = std::min(std::max(x0, x1), clip_.right);
        for (std::int64_t x = from; x <= to; ++x)
            Plot(x, y0 + MinorOffset(x - x0, dy, dx));
    } else {
        const std::int64_t from = std::max(std::min(y0, y1), clip_.top);
        const std::int64_t to = std::min(std::max(y0, y1), clip_.bottom);
        for (std::int64_t y = from; y <= to; ++y)
            Plot(x0 + MinorOffset(y - y0, dx, dy), y);
    }
}
