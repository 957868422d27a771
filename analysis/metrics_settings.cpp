// The settings the level figures are measured against, read from their texts.
#include <pidanalysis/metrics.h>

#include <pidcore/real_syntax.h>

#include <string_view>

namespace pidanalysis {
namespace {

// A real with separator, or with a full stop whatever the separator, as the
// sweep's ranges take them.
std::optional<long double> Percent(std::string_view text, char32_t separator) {
    if (const auto value = pidcore::ParseReal(text, separator)) return value;
    return separator == U'.' ? std::nullopt : pidcore::ParseReal(text, U'.');
}

}  // namespace

bool MetricsSettings::DefaultLimits() const {
    const MetricsSettings defaults;
    return settlingBandPercent == defaults.settlingBandPercent && riseLowPercent == defaults.riseLowPercent &&
           riseHighPercent == defaults.riseHighPercent;
}

std::optional<long double> ReadSettlingBand(std::string_view text, char32_t separator) {
    const auto band = Percent(text, separator);
    if (!band || !(*band > 0 && *band < 100)) return std::nullopt;
    return band;
}

std::optional<std::pair<long double, long double>> ReadRiseLimits(std::string_view text, char32_t separator) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto low = Percent(text.substr(0, colon), separator);
    const auto high = Percent(text.substr(colon + 1), separator);
    if (!low || !high || !(*low >= 0 && *low < *high && *high <= 100)) return std::nullopt;
    return std::pair{*low, *high};
}

}  // namespace pidanalysis
