// The three series of a run as a CSV table: "step,normal,scaled,setpoint",
// then one row per step that any series reached. The command line's --csv and
// the window's export write it alike.
#pragma once

#include <pidcore/step_values.h>
#include <pidseries/series_values.h>
#include <pidstorage/file_contents.h>
#include <pidtext/number_text.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace pidtable {

using pidseries::SeriesValues;

// Every value in its shortest decimal form that reads back as the same double
// (full stop, exponent as "e+300"); a cell of a step its series did not reach
// is empty. Rows end in LF.
inline constexpr std::string_view kCsvHeader = "step,normal,scaled,setpoint\n";

// Rows made one after another, each written into a buffer. A value that its
// column had in the row before is copied from there rather than made again:
// settled outputs and a held setpoint repeat their texts for many rows, and
// copying a text is far cheaper than making it. For one thread at a time.
class CsvRowText {
public:
    // The room Write needs at out: more than a row's longest text, since a
    // number's text is written in whole registers.
    static constexpr std::size_t kRoom = 24 + 2 * (1 + pidtext::kMaxExactText) + 1 + pidtext::kExactTextRoom;

    // A null value is an empty cell. Returns the end of the row. The row
    // before must be where it was written, before out, or Restart be called.
    char* Write(char* out, std::size_t step, const double* normal, const double* scaled, const double* setpoint);
    // The rows of steps first, first + 1, ..., one per value of the columns;
    // out has room for kRoom characters a row.
    char* Rows(char* out, std::size_t first, const pidcore::StepColumns& steps);
    // The rows go on elsewhere: the next one is made without the one before.
    void Restart() { previous_ = nullptr; }

private:
    // The row before, after its step.
    const char* previous_ = nullptr;
    struct Cell {
        std::uint64_t bits = 0;
        unsigned char offset = 0;  // of the text, from previous_
        unsigned char length = 0;
        bool empty = true;
    };
    Cell cells_[3];
};

// The header and the rows as they are made, handed over in pieces of about a
// megabyte: for a table written while its run goes on, or from kept series
// (CsvTable). For one thread at a time.
class CsvRows {
public:
    // Starts with the header.
    explicit CsvRows(pidstorage::PieceWriter write);
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // True when the rows before it were handed over to make room for it.
    bool Row(std::size_t step, const double* normal, const double* scaled, const double* setpoint);
    // The rows of steps first, first + 1, ..., one per value of the columns;
    // true when rows were handed over to make room for them.
    bool Rows(std::size_t first, const pidcore::StepColumns& steps);
    // Hands over what is made (more rows may follow).
    void Finish();

private:
    pidstorage::PieceWriter write_;
    std::unique_ptr<char[]> buffer_;
    char* out_;
    CsvRowText text_;
};

// Told, after each piece, how many of all rows are written; it may throw to
// stop the writing.
using RowProgress = std::function<void(std::size_t done, std::size_t rows)>;

// The table of three kept series.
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

}  // namespace pidtable
