#include <pidplot/stability_map.h>

#include <pidanalysis/stability.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace pidplot {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

pidanalysis::NormalLoop NormalOf(const std::array<long double, 4>& v) { return {v[0], v[1], v[2], v[3]}; }
pidanalysis::ScaledLoop ScaledOf(const std::array<long double, 4>& v) { return {v[0], v[1], v[2], v[3]}; }

std::optional<long double> RadiusOf(pidstorage::Box box, const std::array<long double, 4>& values) {
    return box == pidstorage::Box::Memo1 ? pidanalysis::SummaryOf(ScaledOf(values)).spectralRadius
                                         : pidanalysis::SummaryOf(NormalOf(values)).spectralRadius;
}

// The stretch holding value, or else the one with the nearest end.
const pidanalysis::Interval* StretchOf(const std::vector<pidanalysis::Interval>& stretches, long double value) {
    const pidanalysis::Interval* nearest = nullptr;
    long double distance = kInf;
    for (const pidanalysis::Interval& s : stretches) {
        if (s.low < value && value < s.high) return &s;
        const long double d = std::min(std::fabs(s.low - value), std::fabs(s.high - value));
        if (nearest == nullptr || d < distance) {
            nearest = &s;
            distance = d;
        }
    }
    return nearest;
}

}  // namespace

MapLoop MapLoopOf(const pidcore::TNormalPidParams& loop) {
    return {pidstorage::Box::Memo3, {loop.Kp, loop.Ki, loop.Kd, loop.Dt}};
}

MapLoop MapLoopOf(const pidcore::TScaledPidParams& loop) {
    return {pidstorage::Box::Memo1, {loop.Kp, loop.Ki, loop.Kd, loop.Pot}};
}

MapLoop ReadMapLoop(pidstorage::Box box, const pidcore::MemoLines& lines, char32_t decimalSeparator) {
    return box == pidstorage::Box::Memo1 ? MapLoopOf(pidcore::ReadScaledPid(lines, decimalSeparator))
                                         : MapLoopOf(pidcore::ReadNormalPid(lines, decimalSeparator));
}

std::string MapValueName(pidstorage::Box box, std::size_t line) {
    static constexpr const char* kNames[] = {"kp", "ki", "kd"};
    const bool scaled = box == pidstorage::Box::Memo1;
    return std::string(scaled ? "memo1 " : "memo3 ") + (line < 3 ? kNames[line] : scaled ? "pot" : "dt");
}

MapAxis AutomaticMapAxis(const MapLoop& loop, std::size_t line) {
    const long double value = loop.values[line];
    const pidanalysis::LoopStability stability = loop.box == pidstorage::Box::Memo1
                                                     ? pidanalysis::StabilityOf(ScaledOf(loop.values))
                                                     : pidanalysis::StabilityOf(NormalOf(loop.values));
    const pidanalysis::Interval* stretch = StretchOf(stability.stableRanges[line], value);
    long double low, high;
    if (stretch == nullptr) {
        const long double size = value == 0 ? 1 : std::fabs(value);
        low = value - size;
        high = value + size;
    } else {
        low = std::min(stretch->low, value);
        high = std::max(stretch->high, value);
        if (std::isinf(low) || std::isinf(high)) {
            const long double end = std::isinf(low) ? high : low;
            long double far = std::max({std::fabs(end - value), std::fabs(end), std::fabs(value)});
            if (far == 0 || std::isinf(far)) far = 1;
            if (std::isinf(low)) low = std::min(value, high) - far;
            if (std::isinf(high)) high = std::max(value, low) + far;
        }
    }
    const long double margin = (high - low) / 5;
    return {line, low - margin, high + margin};
}

RadiusGrid::RadiusGrid(const MapLoop& loop, MapAxis x, MapAxis y, int columns, int rows)
    : loop_(loop),
      x_(x),
      y_(y),
      columns_(columns),
      rows_(rows),
      radius_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
              std::numeric_limits<double>::quiet_NaN()) {}

long double RadiusGrid::XAt(int column) const { return x_.low + (x_.high - x_.low) * column / (columns_ - 1); }

long double RadiusGrid::YAt(int row) const { return y_.low + (y_.high - y_.low) * row / (rows_ - 1); }

void RadiusGrid::ComputeRow(int row) {
    std::array<long double, 4> values = loop_.values;
    values[y_.line] = YAt(row);
    double* out = radius_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    for (int column = 0; column < columns_; ++column) {
        values[x_.line] = XAt(column);
        const std::optional<long double> radius = RadiusOf(loop_.box, values);
        out[column] = radius ? static_cast<double>(*radius) : std::numeric_limits<double>::quiet_NaN();
    }
}

void RadiusGrid::ComputeAll(unsigned threads) {
    threads = std::clamp(threads, 1u, static_cast<unsigned>(rows_));
    // Rows taken in turn, so that a region slower to compute is shared.
    const auto rowsOf = [this, threads](unsigned first) {
        for (int row = static_cast<int>(first); row < rows_; row += static_cast<int>(threads)) ComputeRow(row);
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(rowsOf, t);
    rowsOf(0);
}

}  // namespace pidplot
