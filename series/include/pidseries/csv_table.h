// The three series of a run as a CSV table: "step,normal,scaled,setpoint",
// then one row per step that any series reached. The command line's --csv and
// the window's export write it alike.
#pragma once

#include <pidseries/series_values.h>
#include <pidstorage/file_contents.h>

#include <cstddef>
#include <functional>

namespace pidseries {

// Told, after each piece, how many of all rows are written; it may throw to
// stop the writing.
using RowProgress = std::function<void(std::size_t done, std::size_t rows)>;

// Every value in its shortest decimal form that reads back as the same double
// (full stop, exponent as "e+300"); a cell of a step its series did not reach
// is empty. Rows end in LF. Handed over in pieces of about a megabyte.
class CsvTable final : public pidstorage::FileContents {
public:
    CsvTable(const SeriesValues& normal, const SeriesValues& scaled, const SeriesValues& setpoint,
              RowProgress progress = {})
        : normal_(&normal), scaled_(&scaled), setpoint_(&setpoint), progress_(std::move(progress)) {}
    void WriteTo(const pidstorage::PieceWriter& write) const override;

private:
    const SeriesValues* normal_;
    const SeriesValues* scaled_;
    const SeriesValues* setpoint_;
    RowProgress progress_;
};

}  // namespace pidseries
