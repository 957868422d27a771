// The stable-region map's figures, apart from its drawing: the spectral
// radius of one loop over a grid of two of its four values, the others held,
// and the range a map shows of a value when none is given. Plain C++, for the
// window and the command line alike.
#pragma once

#include <pidcore/pidcore.h>
#include <pidstorage/parameter_file_names.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace pidplot {

// One controller's loop: the normal PID's of memo3 or the scaled PID's of
// memo1, with its four values as lines 0 to 3 of that box give them (Kp,
// Ki, Kd, then Dt or Pot).
struct MapLoop {
    pidstorage::Box box = pidstorage::Box::Memo3;
    std::array<long double, 4> values{};
};

MapLoop MapLoopOf(const pidcore::TNormalPidParams& loop);
MapLoop MapLoopOf(const pidcore::TScaledPidParams& loop);
// The loop of box, Memo3 or Memo1, as a run reads its lines: throws
// pidcore::EConvertError for the first value that does not convert.
MapLoop ReadMapLoop(pidstorage::Box box, const pidcore::MemoLines& lines, char32_t decimalSeparator);

// The values a map's lines may be: 0 to 3.
inline constexpr std::size_t kMapLines = 4;

// "memo3 kp": the box's name and the value of its line (kp, ki, kd, then dt
// or pot), as the map's axes are titled.
std::string MapValueName(pidstorage::Box box, std::size_t line);

// One of a map's axes: a line of the loop's box over [low, high], both
// finite, low < high.
struct MapAxis {
    std::size_t line = 0;
    long double low = 0;
    long double high = 1;
};

// The axis a map gives line when no range is asked for: the stretch of that
// value over which the loop is stable with its other three values held (as
// pidanalysis::StabilityOf gives it) that holds the current value, or else
// the one nearest it, with the current value, widened by a fifth on each side
// so that both edges show. An open end is taken as far beyond the current
// value or the other end as the larger of their distance and their sizes;
// without a stable stretch the axis runs from the current value less its
// size to the current value plus it (1 for a value of 0).
MapAxis AutomaticMapAxis(const MapLoop& loop, std::size_t line);

// The spectral radius of loop at columns x rows points, the x axis's values
// from its low (column 0) to its high (the last column), the y axis's from
// its low (row 0) to its high, the loop's two other values held. A point
// where there is no loop (Dt or Pot 0, or all three gains 0) holds NaN, one
// whose radius is beyond the double range +inf.
//
// Thread-safety: ComputeRow of distinct rows may run on several threads at
// once; a row is read once its ComputeRow has returned to the reader's
// thread (or was joined). Everything else is as a value.
class RadiusGrid {
public:
    // columns and rows at least 2; the axes' lines distinct and below
    // kMapLines.
    RadiusGrid(const MapLoop& loop, MapAxis x, MapAxis y, int columns, int rows);

    const MapLoop& Loop() const { return loop_; }
    const MapAxis& X() const { return x_; }
    const MapAxis& Y() const { return y_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

    long double XAt(int column) const;
    long double YAt(int row) const;

    void ComputeRow(int row);
    // All rows, on as many threads (at least 1).
    void ComputeAll(unsigned threads = 1);

    double RadiusAt(int column, int row) const {
        return radius_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                       static_cast<std::size_t>(column)];
    }

private:
    MapLoop loop_;
    MapAxis x_, y_;
    int columns_, rows_;
    std::vector<double> radius_;
};

}  // namespace pidplot
