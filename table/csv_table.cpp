#include <pidtable/csv_table.h>

#include <pidtext/number_text.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

namespace pidtable {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;

}  // namespace

char* CsvRowText::Write(char* out, std::size_t step, const double* normal, const double* scaled,
                        const double* setpoint) {
    out = std::to_chars(out, out + 20, step).ptr;
    char* const start = out;
    const double* const values[3] = {normal, scaled, setpoint};
    for (int c = 0; c < 3; ++c) {
        Cell& cell = cells_[c];
        *out++ = ',';
        const auto offset = static_cast<unsigned char>(out - start);
        if (values[c] == nullptr) {
            cell = {0, offset, 0, true};
            continue;
        }
        const auto bits = std::bit_cast<std::uint64_t>(*values[c]);
        if (previous_ != nullptr && !cell.empty && cell.bits == bits) {
            std::memcpy(out, previous_ + cell.offset, cell.length);
            out += cell.length;
        } else {
            char* const end = pidtext::WriteExactText(out, *values[c]);
            cell = {bits, offset, static_cast<unsigned char>(end - out), false};
            out = end;
        }
        cell.offset = offset;
    }
    *out++ = '\n';
    previous_ = start;
    return out;
}

char* CsvRowText::Rows(char* out, std::size_t first, const pidcore::StepColumns& steps) {
    for (std::size_t k = 0; k < steps.count; ++k)
        out = Write(out, first + k, steps.normal + k, steps.scaled + k, steps.setpoint + k);
    return out;
}

CsvRows::CsvRows(pidstorage::PieceWriter write)
    : write_(std::move(write)), buffer_(std::make_unique_for_overwrite<char[]>(kPieceSize)), out_(buffer_.get()) {
    out_ = std::copy(kCsvHeader.begin(), kCsvHeader.end(), out_);
}

void CsvRows::Finish() {
    const std::size_t size = static_cast<std::size_t>(out_ - buffer_.get());
    out_ = buffer_.get();
    text_.Restart();  // the next rows go at the start
    write_(std::string_view(buffer_.get(), size));
}

bool CsvRows::Row(std::size_t step, const double* normal, const double* scaled, const double* setpoint) {
    const bool flushed = buffer_.get() + kPieceSize - out_ < static_cast<std::ptrdiff_t>(CsvRowText::kRoom);
    if (flushed) Finish();
    out_ = text_.Write(out_, step, normal, scaled, setpoint);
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
        out_ = text_.Rows(out_, first + k, {steps.normal + k, steps.scaled + k, steps.setpoint + k, count});
        k += count;
    }
    return flushed;
}

void CsvTable::WriteTo(const pidstorage::PieceWriter& write) const {
    CsvRows table(write);
    const SeriesValues* const columns[] = {normal_, scaled_, setpoint_};
    const std::size_t counts[] = {normal_->Count(), scaled_->Count(), setpoint_->Count()};
    const std::size_t rows = std::max({counts[0], counts[1], counts[2]});
    // The steps all three reached, read a block of each column at a time.
    constexpr std::size_t kBlock = 4096;
    const auto block = std::make_unique_for_overwrite<double[]>(3 * kBlock);
    const std::size_t common = std::min({counts[0], counts[1], counts[2]});
    for (std::size_t first = 0; first < common; first += kBlock) {
        const std::size_t count = std::min(kBlock, common - first);
        for (int c = 0; c < 3; ++c) columns[c]->ReadY(first, count, block.get() + c * kBlock);
        if (table.Rows(first, {block.get(), block.get() + kBlock, block.get() + 2 * kBlock, count}) && progress_)
            progress_(first, rows);
    }
    for (std::size_t step = common; step < rows; ++step) {
        double values[3];
        const double* cells[3];
        for (int c = 0; c < 3; ++c) {
            cells[c] = step < counts[c] ? &(values[c] = columns[c]->Y(step)) : nullptr;
        }
        if (table.Row(step, cells[0], cells[1], cells[2]) && progress_) progress_(step, rows);
    }
    table.Finish();
    if (progress_) progress_(rows, rows);
}

}  // namespace pidtable
