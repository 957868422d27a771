#include <pidseries/csv_table.h>

#include <pidtext/number_text.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>

namespace pidseries {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// A row's most bytes: a 20-digit step, three numbers, the commas and the
// line break.
constexpr std::size_t kMaxRow = 20 + 3 * pidtext::kMaxExactText + 4;

}  // namespace

void CsvTable::WriteTo(const pidstorage::PieceWriter& write) const {
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kPieceSize);
    char* const begin = buffer.get();
    char* const end = begin + kPieceSize;
    char* out = begin;
    const auto flush = [&] {
        write(std::string_view(begin, static_cast<std::size_t>(out - begin)));
        out = begin;
    };
    constexpr std::string_view kHeader = "step,normal,scaled,setpoint\n";
    out = std::copy(kHeader.begin(), kHeader.end(), out);

    const SeriesValues* const columns[] = {normal_, scaled_, setpoint_};
    const std::size_t counts[] = {normal_->Count(), scaled_->Count(), setpoint_->Count()};
    const std::size_t rows = std::max({counts[0], counts[1], counts[2]});
    for (std::size_t step = 0; step < rows; ++step) {
        if (end - out < static_cast<std::ptrdiff_t>(kMaxRow)) {
            flush();
            if (progress_) progress_(step, rows);
        }
        out = std::to_chars(out, end, step).ptr;
        for (int c = 0; c < 3; ++c) {
            *out++ = ',';
            if (step < counts[c]) out = pidtext::WriteExactText(out, columns[c]->Y(step));
        }
        *out++ = '\n';
    }
    flush();
    if (progress_) progress_(rows, rows);
}

}  // namespace pidseries
