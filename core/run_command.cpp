#include <pidcore/pidcore.h>

namespace pidcore {

void RunCommand(const TMemoLines&, const TMemoLines&, const TMemoLines&,
                TSeriesSink& series1, TSeriesSink& series2, TSeriesSink& series3, char32_t) {
    series1.Clear();
    series2.Clear();
    series3.Clear();
    throw EConvertError("not built yet");
}

}  // namespace pidcore
