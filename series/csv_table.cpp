#include <pidseries/csv_table.h>

#include <pidtext/number_text.h>

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

namespace pidseries {
namespace {

constexpr std::size_t kPieceSize = std::size_t{1} << 20;

}  // namespace

void CsvRowText::StepTextFrom(std::size_t step) {
    char text[sizeof nextStepText_] = {};
    nextStepLength_ = static_cast<unsigned char>(std::to_chars(text, text + 20, step).ptr - text);
    std::memcpy(nextStepText_, text, sizeof text);
    nextStep_ = step;
}

namespace {

// The text of the next step in a register, and adding one to it.
struct StepText {
    using Text = unsigned __int128;
    Text text;
    unsigned length;
    Text lastMask, lastNine, lastOne;  // of the last digit

    void Last(unsigned newLength) {
        length = newLength;
        lastMask = Text{0xFF} << (8 * (length - 1));
        lastNine = lastMask / 0xFF * '9';
        lastOne = lastMask / 0xFF;
    }
    // The text of words (the first byte first) of length characters.
    static StepText Of(const std::uint64_t* words, unsigned length) {
        StepText step;
        std::memcpy(&step.text, words, sizeof step.text);
        step.Last(length);
        return step;
    }
    // False when the text would no longer fit.
    bool Next() {
        if ((text & lastMask) != lastNine) [[likely]] {
            text += lastOne;
            return true;
        }
        // Trailing nines become zeros, the digit before them goes up, or a 1
        // goes in front.
        const auto digitAt = [](unsigned k) { return Text{0xFF} << (8 * k); };
        int k = static_cast<int>(length) - 1;
        for (; k >= 0 && (text & digitAt(k)) == digitAt(k) / 0xFF * '9'; --k) text -= digitAt(k) / 0xFF * ('9' - '0');
        if (k >= 0) {
            text += digitAt(k) / 0xFF;
            return true;
        }
        if (length == sizeof(Text)) return false;
        text = (text << 8) | '1';
        Last(length + 1);
        return true;
    }
};

}  // namespace

// The step's last digit was a 9: the carry, made in a register.
void CsvRowText::StepTextCarried() {
    if (nextStepLength_ <= sizeof(StepText::Text)) {
        StepText text = StepText::Of(nextStepText_, nextStepLength_);
        if (text.Next()) {
            std::memcpy(nextStepText_, &text.text, sizeof text.text);
            nextStepLength_ = static_cast<unsigned char>(text.length);
            return;
        }
    }
    StepTextFrom(nextStep_);  // longer than a register
}

inline char* CsvRowText::StepCell(char* out, std::size_t step) {
    if (step != nextStep_) [[unlikely]] StepTextFrom(step);
    std::memcpy(out, nextStepText_, sizeof nextStepText_);
    out += nextStepLength_;
    ++nextStep_;
    // The text one up: the last digit goes up in its word, unless it is a 9.
    const unsigned last = nextStepLength_ - 1u;
    std::uint64_t& word = nextStepText_[last / 8];
    const unsigned shift = 8 * (last % 8);
    if (((word >> shift) & 0xFF) != '9') [[likely]] {
        word += std::uint64_t{1} << shift;
    } else {
        StepTextCarried();
    }
    return out;
}

namespace {

using Chunk = __m128i;
Chunk Load(const char* from) { return _mm_loadu_si128(reinterpret_cast<const Chunk*>(from)); }
void Store(char* to, Chunk chunk) { _mm_storeu_si128(reinterpret_cast<Chunk*>(to), chunk); }

constexpr std::size_t kRowCells = 3 * (1 + pidtext::kMaxExactText) + 1;  // the cells and the line break
constexpr std::size_t kRowChunks = (kRowCells + sizeof(Chunk) - 1) / sizeof(Chunk);
static_assert(sizeof(Chunk) * 2 >= pidtext::kMaxExactText);

}  // namespace

inline bool CsvRowText::SameCell(int c, const double* value) const {
    return value == nullptr ? cells_[c].empty
                            : !cells_[c].empty && std::bit_cast<std::uint64_t>(*value) == cells_[c].bits;
}

inline bool CsvRowText::Repeats(const double* const values[3]) const {
    bool same = previous_ != nullptr;
    for (int c = 0; c < 3; ++c) same &= SameCell(c, values[c]);
    return same;
}

inline char* CsvRowText::Repeated(char* out, std::size_t step) {
    static_assert(kRoom >= sizeof nextStepText_ && kRoom >= 20 + kRowChunks * sizeof(Chunk));
    // The row before's cells whole, read before anything is written: the
    // last rows' text may lie where this row goes.
    Chunk cells[kRowChunks];
    for (std::size_t k = 0; k < kRowChunks; ++k) cells[k] = Load(previous_ + k * sizeof(Chunk));
    out = StepCell(out, step);
    for (std::size_t k = 0; k < kRowChunks; ++k) Store(out + k * sizeof(Chunk), cells[k]);
    previous_ = out;
    return out + previousLength_;
}

char* CsvRowText::Made(char* out, std::size_t step, const double* const values[3]) {
    // Each repeated text read before anything is written, then the cells.
    Chunk kept[3][2];
    bool repeated[3];
    for (int c = 0; c < 3; ++c) {
        repeated[c] = previous_ != nullptr && values[c] != nullptr && SameCell(c, values[c]);
        if (repeated[c]) {
            kept[c][0] = Load(previous_ + cells_[c].offset);
            kept[c][1] = Load(previous_ + cells_[c].offset + sizeof(Chunk));
        }
    }
    out = StepCell(out, step);
    char* const start = out;
    for (int c = 0; c < 3; ++c) {
        Cell& cell = cells_[c];
        *out++ = ',';
        cell.offset = static_cast<unsigned char>(out - start);
        if (repeated[c]) {
            Store(out, kept[c][0]);
            Store(out + sizeof(Chunk), kept[c][1]);
            out += cell.length;
        } else if (values[c] != nullptr) {
            const auto bits = std::bit_cast<std::uint64_t>(*values[c]);
            // An output that follows its setpoint exactly has the same text
            // as another cell of this row: copied from there.
            int same = 0;
            while (same < c && (cells_[same].empty || cells_[same].bits != bits)) ++same;
            if (same < c) {
                const char* const text = start + cells_[same].offset;
                const Chunk first = Load(text), second = Load(text + sizeof(Chunk));
                Store(out, first);
                Store(out + sizeof(Chunk), second);
                cell = {bits, cell.offset, cells_[same].length, false};
                out += cell.length;
            } else {
                char* const end = pidtext::WriteExactText(out, *values[c]);
                cell = {bits, cell.offset, static_cast<unsigned char>(end - out), false};
                out = end;
            }
        } else {
            cell.empty = true;
        }
    }
    *out++ = '\n';
    previous_ = start;
    previousLength_ = static_cast<unsigned char>(out - start);
    return out;
}

namespace {

struct Stretch {
    char* end;
    char* cells;  // the last row's
    std::size_t rows;
};

// Up to count rows that repeat cells (of cellsLength characters, in kChunks
// chunks: a count known to the compiler, where a copy of a varying count
// would be a call), the step's text counted on in a register; fewer when
// the step's text outgrows it.
template <std::size_t kChunks>
Stretch RepeatedStretch(char* out, const Chunk (&cells)[kRowChunks], unsigned cellsLength, std::size_t count,
                        StepText& step) {
    char* cellsAt = out;
    for (std::size_t row = 0; row < count; ++row) {
        std::memcpy(out, &step.text, sizeof step.text);
        cellsAt = out + step.length;
        for (std::size_t k = 0; k < kChunks; ++k) Store(cellsAt + k * sizeof(Chunk), cells[k]);
        out = cellsAt + cellsLength;
        if (!step.Next()) return {out, cellsAt, row + 1};
    }
    return {out, cellsAt, count};
}

}  // namespace

char* CsvRowText::RepeatedRows(char* out, std::size_t step, std::size_t count) {
    if (step != nextStep_) StepTextFrom(step);
    // The step's text in a register while it fits one; held outputs and
    // setpoints give long stretches of such rows.
    if (nextStepLength_ > sizeof(StepText::Text)) {
        for (std::size_t k = 0; k < count; ++k) out = Repeated(out, step + k);
        return out;
    }
    Chunk cells[kRowChunks];
    for (std::size_t k = 0; k < kRowChunks; ++k) cells[k] = Load(previous_ + k * sizeof(Chunk));
    StepText text = StepText::Of(nextStepText_, nextStepLength_);
    Stretch made;
    switch ((previousLength_ + sizeof(Chunk) - 1) / sizeof(Chunk)) {
        case 1: made = RepeatedStretch<1>(out, cells, previousLength_, count, text); break;
        case 2: made = RepeatedStretch<2>(out, cells, previousLength_, count, text); break;
        case 3: made = RepeatedStretch<3>(out, cells, previousLength_, count, text); break;
        case 4: made = RepeatedStretch<4>(out, cells, previousLength_, count, text); break;
        default: made = RepeatedStretch<kRowChunks>(out, cells, previousLength_, count, text); break;
    }
    static_assert(kRowChunks == 5);
    previous_ = made.cells;
    nextStep_ = step + made.rows;
    if (made.rows < count) {
        // The step's text outgrew the register: the rest one at a time.
        StepTextFrom(nextStep_);
        for (std::size_t r = made.rows; r < count; ++r) made.end = Repeated(made.end, step + r);
        return made.end;
    }
    std::memcpy(nextStepText_, &text.text, sizeof text.text);
    nextStepText_[2] = 0;
    nextStepLength_ = static_cast<unsigned char>(text.length);
    return made.end;
}

char* CsvRowText::Rows(char* out, std::size_t first, const pidcore::StepColumns& steps) {
    for (std::size_t k = 0; k < steps.count;) {
        const double* const values[3] = {steps.normal + k, steps.scaled + k, steps.setpoint + k};
        if (!Repeats(values)) {
            out = Made(out, first + k, values);
            ++k;
            continue;
        }
        // The stretch of rows that repeat this one.
        std::size_t end = k + 1;
        const std::uint64_t normal = cells_[0].bits, scaled = cells_[1].bits, setpoint = cells_[2].bits;
        while (end < steps.count && std::bit_cast<std::uint64_t>(steps.normal[end]) == normal &&
               std::bit_cast<std::uint64_t>(steps.scaled[end]) == scaled &&
               std::bit_cast<std::uint64_t>(steps.setpoint[end]) == setpoint)
            ++end;
        out = RepeatedRows(out, first + k, end - k);
        k = end;
    }
    return out;
}

char* CsvRowText::Write(char* out, std::size_t step, const double* normal, const double* scaled,
                        const double* setpoint) {
    const double* const values[3] = {normal, scaled, setpoint};
    return Repeats(values) ? Repeated(out, step) : Made(out, step, values);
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
        out_ = text_.Rows(out_, first + k,
                          {steps.normal + k, steps.scaled + k, steps.setpoint + k, count});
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

}  // namespace pidseries
