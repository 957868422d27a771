#include <pidplot/auto_range.h>

#include <algorithm>
#include <cmath>

namespace pidplot {

TValueRange DataRangeX(std::span<const TLineSeries* const> series) {
    bool any = false;
    TValueRange range;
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

TValueRange DataRangeY(std::span<const TLineSeries* const> series) {
    bool any = false;
    TValueRange range;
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

TChartScene AutoRangedScene(std::vector<const TLineSeries*> series, const QLocale& locale) {
    TChartScene scene;
    scene.x = DataRangeX(series);
    scene.y = DataRangeY(series);
    scene.series = std::move(series);
    scene.locale = locale;
    return scene;
}

}  // namespace pidplot
