// The three series of a run as a CSV table: "step,normal,scaled,setpoint",
// then one row per step that any series reached; a table with effort has the
// controllers' u after them (pidcore::EffortSinks). The command line's --csv
// and the window's export write it alike.
#pragma once

#include <pidcore/step_values.h>
#include <pidseries/series_values.h>
#include <pidstorage/file_contents.h>
#include <pidtext/number_text.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pidtable {

using pidseries::SeriesValues;

// Every value in its shortest decimal form that reads back as the same double
// (full stop, exponent as "e+300"); a cell of a step its series did not reach
// is empty. Rows end in LF.
inline constexpr std::string_view kCsvHeader = "step,normal,scaled,setpoint\n";
inline constexpr std::string_view kEffortCsvHeader = "step,normal,scaled,setpoint,normal_u,scaled_u\n";

// What a table holds besides the three series' columns.
struct CsvLayout {
    bool effort = false;  // the columns normal_u and scaled_u
    // Before the header, as it is: CommentLines' text, or nothing.
    std::string comment;
};

// lines as the comment lines before a table's header: each "# ", the line
// with its control characters escaped (pidtext::EscapedControls: none can
// end the line or make it read otherwise) and LF.
std::string CommentLines(std::span<const std::string> lines);

// Rows made one after another, each written into a buffer. A value that its
// column had in the row before is copied rather than made again, from the
// column's own copy of its last text: settled outputs and a held setpoint
// repeat their texts for many rows, and copying a text is far cheaper than
// making it. The rows may go anywhere, in any order: a text is its value's.
// For one thread at a time.
class CsvRowText {
public:
    // The room Write needs at out, for a row of either table: more than a
    // row's longest text, since a number's text is written in whole
    // registers.
    static constexpr std::size_t kRoom = 24 + 4 * (1 + pidtext::kMaxExactText) + 1 + pidtext::kExactTextRoom;

    // effort: the rows of a table with effort.
    explicit CsvRowText(bool effort = false) : effort_(effort) {}

    // A null value is an empty cell; normalEffort and scaledEffort are left
    // out of a row without effort. Returns the end of the row.
    char* Write(char* out, std::size_t step, const double* normal, const double* scaled, const double* setpoint,
                const double* normalEffort = nullptr, const double* scaledEffort = nullptr);
    // The rows of steps first, first + 1, ..., one per value of the columns
    // (of a table with effort, its two columns too); out has room for kRoom
    // characters a row.
    char* Rows(char* out, std::size_t first, const pidcore::StepColumns& steps);

private:
    template <std::size_t N>
    char* WriteCells(char* out, std::size_t step, const double* const (&values)[N]);
    template <std::size_t N>
    char* RowsOf(char* out, std::size_t first, const pidcore::StepColumns& steps);

    bool effort_;
    // Each column's last value and its text, copied whole (two 16-byte
    // moves) and counted to its length.
    struct Cell {
        std::uint64_t bits = 0;
        unsigned char length = 0;
        bool empty = true;
        alignas(16) char text[32];
    };
    // Room for the longest text, copied where WriteExactText has room.
    static_assert(sizeof(Cell::text) >= pidtext::kMaxExactText && sizeof(Cell::text) <= pidtext::kExactTextRoom);
    Cell cells_[5];
};

// The comment, the header and the rows as they are made, handed over in
// pieces of about a megabyte: for a table written while its run goes on, or
// from kept series (CsvTable). For one thread at a time.
class CsvRows {
public:
    // Hands over the layout's comment at once, as a piece of its own (a box's
    // text may be long), and starts with the header.
    explicit CsvRows(pidstorage::PieceWriter write, const CsvLayout& layout = {});
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // True when the rows before it were handed over to make room for it.
    bool Row(std::size_t step, const double* normal, const double* scaled, const double* setpoint,
             const double* normalEffort = nullptr, const double* scaledEffort = nullptr);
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

// The controllers' u as a run left them, for a table with effort.
struct EffortValues {
    const SeriesValues* normal = nullptr;
    const SeriesValues* scaled = nullptr;
};

// The table of three kept series; with effort, of their u too.
class CsvTable final : public pidstorage::FileContents {
public:
    CsvTable(const SeriesValues& normal, const SeriesValues& scaled, const SeriesValues& setpoint,
             RowProgress progress = {}, std::optional<EffortValues> effort = {}, std::string comment = {})
        : normal_(&normal),
          scaled_(&scaled),
          setpoint_(&setpoint),
          progress_(std::move(progress)),
          effort_(effort),
          comment_(std::move(comment)) {}
    void WriteTo(const pidstorage::PieceWriter& write) const override;

private:
    const SeriesValues* normal_;
    const SeriesValues* scaled_;
    const SeriesValues* setpoint_;
    RowProgress progress_;
    std::optional<EffortValues> effort_;
    std::string comment_;
};

}  // namespace pidtable
