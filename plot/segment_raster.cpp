#include "segment_raster.h"

#include <pidplot/axis_map.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pidplot {
namespace {

struct Point2 {
    long double x, y;
};

// The part of the segment a-b inside [left, right] x [top, bottom], or false
// when none is. Computed from the end nearer to the box, so that an end
// millions of pixels away costs no precision where the segment is drawn.
bool ClipToBox(Point2& a, Point2& b, long double left, long double top, long double right, long double bottom) {
    const auto distance = [&](const Point2& p) {
        return std::max({left - p.x, p.x - right, top - p.y, p.y - bottom, 0.0L});
    };
    const bool swapped = distance(b) < distance(a);
    if (swapped) std::swap(a, b);
    const long double dx = b.x - a.x;
    const long double dy = b.y - a.y;
    long double t0 = 0, t1 = 1;
    // Each edge: p·t <= q keeps the part on the inner side.
    const std::pair<long double, long double> edges[] = {
        {-dx, a.x - left}, {dx, right - a.x}, {-dy, a.y - top}, {dy, bottom - a.y}};
    for (const auto& [p, q] : edges) {
        if (p == 0) {
            if (q < 0) return false;
        } else if (p < 0) {
            t0 = std::max(t0, q / p);
        } else {
            t1 = std::min(t1, q / p);
        }
    }
    if (!(t0 <= t1)) return false;
    const Point2 start = a;
    if (t0 > 0) a = {start.x + t0 * dx, start.y + t0 * dy};
    if (t1 < 1) b = {start.x + t1 * dx, start.y + t1 * dy};
    if (swapped) std::swap(a, b);
    return true;
}

}  // namespace

SegmentRaster::SegmentRaster(QImage& image, PixelClip clip, QRgb color)
    : bits_(image.bits()), stride_(image.bytesPerLine()), clip_(clip), color_(color) {
    clip_.left = std::max<std::int64_t>(clip_.left, 0);
    clip_.top = std::max<std::int64_t>(clip_.top, 0);
    clip_.right = std::min<std::int64_t>(clip_.right, image.width() - 1);
    clip_.bottom = std::min<std::int64_t>(clip_.bottom, image.height() - 1);
}

void SegmentRaster::Draw(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    // A column's span from its lowest to its highest point: every pixel of it
    // is on the line, so it needs none of the general path's arithmetic, which
    // would dominate a repaint of a long series.
    if (x0 == x1) {
        if (x0 < clip_.left || x0 > clip_.right) return;
        auto* pixel = reinterpret_cast<uchar*>(bits_) + x0 * sizeof(QRgb);
        const std::int64_t first = std::max(std::min(y0, y1), clip_.top);
        const std::int64_t last = std::min(std::max(y0, y1), clip_.bottom);
        if (dashPeriod_ != 0) {
            if (std::max(y0, y1) - std::min(y0, y1) < dashPeriod_) {
                if (!OnDash(x0)) return;
            } else {
                for (std::int64_t y = first; y <= last; ++y)
                    if (OnDash(y)) *reinterpret_cast<QRgb*>(pixel + y * stride_) = color_;
                return;
            }
        }
        for (std::int64_t y = first; y <= last; ++y) *reinterpret_cast<QRgb*>(pixel + y * stride_) = color_;
        return;
    }
    DrawLine(x0, y0, x1, y1, true);
}

void SegmentRaster::SetDash(int on, int period) {
    dashOn_ = on;
    dashPeriod_ = period;
}

void SegmentRaster::Draw(long double x0, long double y0, long double x1, long double y1) {
    DrawLine(x0, y0, x1, y1, false);
}

void SegmentRaster::DrawLine(long double x0, long double y0, long double x1, long double y1, bool integral) {
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return;
    // The direction, from the ends as given: clipping must not turn it.
    const long double dx = x1 - x0;
    const long double dy = y1 - y0;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    // A pixel's worth of margin: pixels at the clip's edge whose centres the
    // line passes just outside still belong to it.
    Point2 a{x0, y0}, b{x1, y1};
    if (!ClipToBox(a, b, clip_.left - 1.0L, clip_.top - 1.0L, clip_.right + 1.0L, clip_.bottom + 1.0L)) return;

    // Each end is drawn at its own pixel, the pixels between follow the line.
    const std::int64_t ends[2][2] = {{AxisMap::SnapPosition(x0), AxisMap::SnapPosition(y0)},
                                     {AxisMap::SnapPosition(x1), AxisMap::SnapPosition(y1)}};
    const int major = alongX ? 0 : 1;
    const long double dMajor = alongX ? dx : dy;
    const long double dMinor = alongX ? dy : dx;
    const long double aMajor = alongX ? a.x : a.y;
    const long double aMinor = alongX ? a.y : a.x;
    const long double lowMinor = std::min(alongX ? y0 : x0, alongX ? y1 : x1);
    const long double highMinor = std::max(alongX ? y0 : x0, alongX ? y1 : x1);
    const std::int64_t clipLow = alongX ? clip_.left : clip_.top;
    const std::int64_t clipHigh = alongX ? clip_.right : clip_.bottom;
    const long double lowMajor = std::min(alongX ? a.x : a.y, alongX ? b.x : b.y);
    const long double highMajor = std::max(alongX ? a.x : a.y, alongX ? b.x : b.y);
    const std::int64_t from = std::max(AxisMap::SnapPosition(lowMajor), clipLow);
    const std::int64_t to = std::min(AxisMap::SnapPosition(highMajor), clipHigh);
    const auto plot = [&](std::int64_t along, std::int64_t across) {
        if (alongX)
            Plot(along, across);
        else
            Plot(across, along);
    };
    // Integer ends meet exact halves: there the offset is one rounding,
    // (k·d)/D, so halves stay halves. Elsewhere a slope is as exact and saves
    // a division a pixel.
    const long double slope = dMinor / dMajor;
    // The position along the major axis as a long double too, counted
    // alongside the integer rather than converted on every pixel.
    long double along = static_cast<long double>(from) - aMajor;
    for (std::int64_t k = from; k <= to; ++k, along += 1) {
        if (!OnDash(k)) continue;
        if (k == ends[0][major] || k == ends[1][major]) {
            for (const auto& end : ends)
                if (end[major] == k) Plot(end[0], end[1]);
            continue;
        }
        const long double offset = integral ? (along * dMinor) / dMajor : along * slope;
        plot(k, AxisMap::SnapPosition(std::clamp(aMinor + offset, lowMinor, highMinor)));
    }
}

}  // namespace pidplot
