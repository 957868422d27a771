#include <pidseries/csv_table.h>

#include <pidtext/number_text.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

namespace pidseries {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;

}  // namespace

inline char* CsvRowText::Cell(char* out, LastText& last, const double* value) {
    *out++ = ',';
    if (value == nullptr) return out;
    const auto bits = std::bit_cast<std::uint64_t>(*value);
    if (bits != last.bits || last.length == 0) {
        char* const end = pidtext::WriteExactText(out, *value);
        last.bits = bits;
        last.length = static_cast<unsigned char>(end - out);
        // The room covers the whole text buffer: a copy of a fixed size is a
        // few moves, one of the text's length a call.
        std::memcpy(last.text, out, sizeof last.text);
        return end;
    }
    // The room covers the whole text buffer.
    std::memcpy(out, last.text, sizeof last.text);
    return out + last.length;
}

inline char* CsvRowText::StepCell(char* out, std::size_t step) {
    if (step != nextStep_) {
        nextStepLength_ = static_cast<unsigned char>(std::to_chars(nextStepText_, nextStepText_ + 20, step).ptr - nextStepText_);
        nextStep_ = step;
    }
    std::memcpy(out, nextStepText_, sizeof nextStepText_);
    out += nextStepLength_;
    ++nextStep_;
    // The text one up: trailing nines become zeros, the digit before them
    // goes up, or a 1 goes in front.
    int k = nextStepLength_ - 1;
    while (k >= 0 && nextStepText_[k] == '9') nextStepText_[k--] = '0';
    if (k >= 0) {
        ++nextStepText_[k];
    } else {
        std::memmove(nextStepText_ + 1, nextStepText_, nextStepLength_);
        nextStepText_[0] = '1';
        ++nextStepLength_;
    }
    return out;
}

char* CsvRowText::Write(char* out, std::size_t step, const double* normal, const double* scaled,
                        const double* setpoint) {
    static_assert(sizeof(LastText::text) >= pidtext::kMaxExactText);
    static_assert(kRoom >= 20 + 3 * (1 + sizeof(LastText::text)) + 1 + pidtext::kExactTextRoom);
    out = StepCell(out, step);
    out = Cell(out, last_[0], normal);
    out = Cell(out, last_[1], scaled);
    out = Cell(out, last_[2], setpoint);
    *out++ = '\n';
    return out;
}

CsvRows::CsvRows(pidstorage::PieceWriter write)
    : write_(std::move(write)), buffer_(std::make_unique_for_overwrite<char[]>(kPieceSize)), out_(buffer_.get()) {
    out_ = std::copy(kCsvHeader.begin(), kCsvHeader.end(), out_);
}

void CsvRows::Finish() {
    const std::size_t size = static_cast<std::size_t>(out_ - buffer_.get());
    out_ = buffer_.get();
    write_(std::string_view(buffer_.get(), size));
}

bool CsvRows::Row(std::size_t step, const double* normal, const double* scaled, const double* setpoint) {
    const bool flushed = buffer_.get() + kPieceSize - out_ < static_cast<std::ptrdiff_t>(CsvRowText::kRoom);
    if (flushed) Finish();
    out_ = text_.Write(out_, step, normal, scaled, setpoint);
    return flushed;
}

void CsvTable::WriteTo(const pidstorage::PieceWriter& write) const {
    CsvRows table(write);
    const SeriesValues* const columns[] = {normal_, scaled_, setpoint_};
    const std::size_t counts[] = {normal_->Count(), scaled_->Count(), setpoint_->Count()};
    const std::size_t rows = std::max({counts[0], counts[1], counts[2]});
    for (std::size_t step = 0; step < rows; ++step) {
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

}  // namespace pidseries
