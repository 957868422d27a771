// The three series as a CSV table: "step,normal,scaled,setpoint", then one
// row per step that any series reached.
#pragma once

#include <pidseries/series_values.h>
#include <pidstorage/file_contents.h>

namespace pidbatch {

// Every value in its shortest decimal form that reads back as the same double
// (full stop, exponent as "e+300"); a cell of a step its series did not reach
// is empty. Rows end in LF. Handed over in pieces of about a megabyte.
class TCsvTable final : public pidstorage::TFileContents {
public:
    TCsvTable(const pidseries::TSeriesValues& normal, const pidseries::TSeriesValues& scaled,
              const pidseries::TSeriesValues& setpoint)
        : normal_(&normal), scaled_(&scaled), setpoint_(&setpoint) {}
    void WriteTo(const pidstorage::TPieceWriter& write) const override;

private:
    const pidseries::TSeriesValues* normal_;
    const pidseries::TSeriesValues* scaled_;
    const pidseries::TSeriesValues* setpoint_;
};

}  // namespace pidbatch
