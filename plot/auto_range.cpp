#include <pidplot/auto_range.h>

#include <algorithm>
#include <cmath>

namespace pidplot {

ValueRange DataRangeX(std::span<const TLineSeries* const> series) {
    bool any = false;
    ValueRange range;
    for (const TLineSeries* s : series) {
        if (s->Count() == 0) continue;
        const double first = s->X(0);
        const double last = s->X(s->Count() - 1);
        range.min = any ? std::min(range.min, first) : first;
        range.max = any ? std::max(range.max, last) : last;
        any = true;
    }
    return range;
}

ValueRange DataRangeY(std::span<const TLineSeries* const> series) {
    bool any = false;
    ValueRange range;
    for (const TLineSeries* s : series) {
        if (s->Count() == 0) continue;
        const auto [low, high] = s->Points().MinMaxY(0, s->Count());
        if (std::isnan(low)) continue;
        range.min = any ? std::min(range.min, low) : low;
        range.max = any ? std::max(range.max, high) : high;
        any = true;
    }
    return range;
}

ChartScene AutoRangedScene(std::vector<const TLineSeries*> series, const QLocale& locale) {
    ChartScene scene;
    scene.x = DataRangeX(series);
    scene.y = DataRangeY(series);
    scene.series = std::move(series);
    scene.locale = locale;
    return scene;
}

}  // namespace pidplot
