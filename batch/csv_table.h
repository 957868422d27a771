// The three series as a CSV table: "step,normal,scaled,setpoint", then one
// row per step that any series reached.
#pragma once

#include <pidseries/series_values.h>
#include <pidstorage/file_contents.h>

namespace pidbatch {

// Every value in its shortest decimal form that reads back as the same double
// (full stop, exponent as "e+300"); a cell of a step its series did not reach
// is empty. Rows end in LF. Handed over in pieces of about a megabyte.
class CsvTable final : public pidstorage::FileContents {
public:
    CsvTable(const pidseries::SeriesValues& normal, const pidseries::SeriesValues& scaled,
              const pidseries::SeriesValues& setpoint)
        : normal_(&normal), scaled_(&scaled), setpoint_(&setpoint) {}
    void WriteTo(const pidstorage::PieceWriter& write) const override;

private:
    const pidseries::SeriesValues* normal_;
    const pidseries::SeriesValues* scaled_;
    const pidseries::SeriesValues* setpoint_;
};

}  // namespace pidbatch
