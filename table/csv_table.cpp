#include <pidtable/csv_table.h>

#include <pidtext/control_characters.h>
#include <pidtext/number_text.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace pidtable {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;

// steps from their k-th on, count of them.
pidcore::StepColumns Later(const pidcore::StepColumns& steps, std::size_t k, std::size_t count) {
    const auto on = [k](const double* column) { return column != nullptr ? column + k : nullptr; };
    return {steps.normal + k,       steps.scaled + k,      steps.setpoint + k, count,
            on(steps.normalEffort), on(steps.scaledEffort)};
}

}  // namespace

std::string CommentLines(std::span<const std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += "# " + pidtext::EscapedControls(line) + '\n';
    return text;
}

template <std::size_t N>
char* CsvRowText::WriteCells(char* out, std::size_t step, const double* const (&values)[N]) {
    out = std::to_chars(out, out + 20, step).ptr;
    for (std::size_t c = 0; c < N; ++c) {
        Cell& cell = cells_[c];
        *out++ = ',';
        if (values[c] == nullptr) {
            cell.empty = true;
            continue;
        }
        const auto bits = std::bit_cast<std::uint64_t>(*values[c]);
        if (!cell.empty && cell.bits == bits) {
            std::memcpy(out, cell.text, sizeof cell.text);
        } else {
            char* const end = pidtext::WriteExactText(out, *values[c]);
            std::memcpy(cell.text, out, sizeof cell.text);
            cell.bits = bits;
            cell.length = static_cast<unsigned char>(end - out);
            cell.empty = false;
        }
        out += cell.length;
    }
    *out++ = '\n';
    return out;
}

template <std::size_t N>
char* CsvRowText::RowsOf(char* out, std::size_t first, const pidcore::StepColumns& steps) {
    for (std::size_t k = 0; k < steps.count; ++k) {
        if constexpr (N == 5) {
            out = WriteCells<5>(out, first + k,
                                {steps.normal + k, steps.scaled + k, steps.setpoint + k, steps.normalEffort + k,
                                 steps.scaledEffort + k});
        } else {
            out = WriteCells<3>(out, first + k, {steps.normal + k, steps.scaled + k, steps.setpoint + k});
        }
    }
    return out;
}

char* CsvRowText::Write(char* out, std::size_t step, const double* normal, const double* scaled, const double* setpoint,
                        const double* normalEffort, const double* scaledEffort) {
    if (effort_) return WriteCells<5>(out, step, {normal, scaled, setpoint, normalEffort, scaledEffort});
    return WriteCells<3>(out, step, {normal, scaled, setpoint});
}

char* CsvRowText::Rows(char* out, std::size_t first, const pidcore::StepColumns& steps) {
    return effort_ ? RowsOf<5>(out, first, steps) : RowsOf<3>(out, first, steps);
}

CsvRows::CsvRows(pidstorage::PieceWriter write, const CsvLayout& layout)
    : write_(std::move(write)),
      buffer_(std::make_unique_for_overwrite<char[]>(kPieceSize)),
      out_(buffer_.get()),
      text_(layout.effort) {
    if (!layout.comment.empty()) write_(layout.comment);
    const std::string_view header = layout.effort ? kEffortCsvHeader : kCsvHeader;
    out_ = std::copy(header.begin(), header.end(), out_);
}

void CsvRows::Finish() {
    const std::size_t size = static_cast<std::size_t>(out_ - buffer_.get());
    out_ = buffer_.get();
    write_(std::string_view(buffer_.get(), size));
}

bool CsvRows::Row(std::size_t step, const double* normal, const double* scaled, const double* setpoint,
                  const double* normalEffort, const double* scaledEffort) {
    const bool flushed = buffer_.get() + kPieceSize - out_ < static_cast<std::ptrdiff_t>(CsvRowText::kRoom);
    if (flushed) Finish();
    out_ = text_.Write(out_, step, normal, scaled, setpoint, normalEffort, scaledEffort);
    return flushed;
}

bool CsvRows::Rows(std::size_t first, const pidcore::StepColumns& steps) {
    bool flushed = false;
    for (std::size_t k = 0; k < steps.count;) {
        // As many rows as surely fit, without a check for each.
        std::size_t fit = static_cast<std::size_t>(buffer_.get() + kPieceSize - out_) / CsvRowText::kRoom;
        if (fit == 0) {
            Finish();
            flushed = true;
            continue;
        }
        const std::size_t count = std::min(steps.count - k, fit);
        out_ = text_.Rows(out_, first + k, Later(steps, k, count));
        k += count;
    }
    return flushed;
}

void CsvTable::WriteTo(const pidstorage::PieceWriter& write) const {
    CsvRows table(write, {effort_.has_value(), comment_});
    std::vector<const SeriesValues*> columns = {normal_, scaled_, setpoint_};
    if (effort_) columns.insert(columns.end(), {effort_->normal, effort_->scaled});
    std::vector<std::size_t> counts;
    for (const SeriesValues* column : columns) counts.push_back(column->Count());
    const std::size_t rows = *std::max_element(counts.begin(), counts.end());
    // The steps all columns reached, read a block of each column at a time.
    constexpr std::size_t kBlock = 4096;
    const auto block = std::make_unique_for_overwrite<double[]>(columns.size() * kBlock);
    const auto at = [&](std::size_t c) { return c < columns.size() ? block.get() + c * kBlock : nullptr; };
    const std::size_t common = *std::min_element(counts.begin(), counts.end());
    for (std::size_t first = 0; first < common; first += kBlock) {
        const std::size_t count = std::min(kBlock, common - first);
        for (std::size_t c = 0; c < columns.size(); ++c) columns[c]->ReadY(first, count, at(c));
        if (table.Rows(first, {at(0), at(1), at(2), count, at(3), at(4)}) && progress_) progress_(first, rows);
    }
    for (std::size_t step = common; step < rows; ++step) {
        double values[5];
        const double* cells[5] = {};
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (step < counts[c]) cells[c] = &(values[c] = columns[c]->Y(step));
        if (table.Row(step, cells[0], cells[1], cells[2], cells[3], cells[4]) && progress_) progress_(step, rows);
    }
    table.Finish();
    if (progress_) progress_(rows, rows);
}

}  // namespace pidtable
