// The CSV rows, however they are made (a row at a time, columns at a time,
// across pieces, after a jump or a restart), are the rows written the plain
// way: the step, then each value's exact text or an empty cell.
#include <pidtable/csv_table.h>
#include <pidtext/number_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pidtable {
namespace {

using Value = std::optional<double>;

struct Row {
    std::size_t step;
    Value cells[3];
};

std::string Plain(const std::vector<Row>& rows) {
    std::string text(kCsvHeader);
    for (const Row& row : rows) {
        text += std::to_string(row.step);
        for (const Value& cell : row.cells) text += "," + (cell ? pidtext::ExactText(*cell) : std::string());
        text += '\n';
    }
    return text;
}

const double* Pointer(const Value& value) { return value ? &*value : nullptr; }

// Tables of megabytes: the first row that differs, not a diff of the whole.
void ExpectSameTable(const std::string& actual, const std::string& expected, const std::string& what) {
    if (actual == expected) return;
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
    const std::size_t row = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
    ADD_FAILURE() << what << ": differs at byte " << at << ", in the row\n"
                  << expected.substr(row, expected.find('\n', row) - row) << "\nwritten as\n"
                  << (row < actual.size() ? actual.substr(row, actual.find('\n', row) - row) : "(the end)");
}

std::string OneAtATime(const std::vector<Row>& rows) {
    std::string text;
    CsvRows table([&text](std::string_view piece) { text += piece; });
    for (const Row& row : rows)
        table.Row(row.step, Pointer(row.cells[0]), Pointer(row.cells[1]), Pointer(row.cells[2]));
    table.Finish();
    return text;
}

// Held and changing values as a run's columns have them: a setpoint held for
// long stretches, outputs that settle and move again, all three held across
// each multiple of 10000 (texts of every length), a column that ends.
std::vector<Row> RunLike(std::size_t steps) {
    const double held[] = {2.0, 0.1 + 0.2, -2.2250738585072014e-308, 1e300, 0.5617313666666667};
    std::vector<Row> rows;
    for (std::size_t k = 0; k < steps; ++k) {
        const double setpoint = static_cast<double>((k + 2500) / 5000);
        const std::size_t block = (k + 1000) / 10000;
        if ((k + 1000) % 10000 < 1500) {
            rows.push_back({k, {held[block % 5], held[(block + 1) % 5], held[(block + 3) % 5]}});
            continue;
        }
        const double normal = (k % 3000) < 1000 ? setpoint - std::exp(-double(k % 3000) / 50) : setpoint;
        const double scaled = std::sin(double(k) * 1e-3) * 1e-7 * double(k % 7);
        rows.push_back({k, {normal, k < steps - 5 ? Value(scaled) : std::nullopt, setpoint}});
    }
    return rows;
}

TEST(CsvRows, RunLikeRowsAsWrittenPlainlyOneAtATimeAndInColumns) {
    // Several pieces of a megabyte, the steps crossing each power of ten.
    const std::vector<Row> rows = RunLike(150001);
    const std::string expected = Plain(rows);
    ExpectSameTable(OneAtATime(rows), expected, "one at a time");

    std::vector<double> columns[3];
    for (const Row& row : rows)
        for (int c = 0; c < 3; ++c) columns[c].push_back(row.cells[c].value_or(0));
    std::string text;
    CsvRows table([&text](std::string_view piece) { text += piece; });
    const std::size_t common = rows.size() - 5;  // where all three have values
    for (std::size_t first = 0, length = 1; first < common; first += length, length = length * 3 % 1001 + 1) {
        length = std::min(length, common - first);
        table.Rows(first, {columns[0].data() + first, columns[1].data() + first, columns[2].data() + first, length});
    }
    for (std::size_t k = common; k < rows.size(); ++k)
        table.Row(k, Pointer(rows[k].cells[0]), Pointer(rows[k].cells[1]), Pointer(rows[k].cells[2]));
    table.Finish();
    ExpectSameTable(text, expected, "in columns");
}

TEST(CsvRows, EveryTurnOfCellsAndSteps) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    // Each cell empty, held, changed, back or as another of its row; values
    // of every length, signs, NaN and infinity; steps that jump, go back and
    // cross powers of ten.
    const std::vector<Row> rows = {
        {0, {1.0, 2.0, 3.0}},
        {1, {1.0, 2.0, 3.0}},
        {2, {1.0, std::nullopt, 3.0}},
        {3, {1.0, std::nullopt, 3.0}},
        {4, {std::nullopt, std::nullopt, std::nullopt}},
        {5, {std::nullopt, std::nullopt, std::nullopt}},
        {6, {-2.2250738585072014e-308, 0.1 + 0.2, -0.0}},
        {7, {-2.2250738585072014e-308, 0.1 + 0.2, -0.0}},
        {8, {-2.2250738585072014e-308, 5.0, -0.0}},
        {9, {kNan, 5.0, INFINITY}},
        {10, {kNan, 5.0, INFINITY}},
        // Cells equal to another of the same row, or nearly: zeros of both
        // signs, beside an empty cell.
        {11, {0.0, -0.0, 0.0}},
        {12, {std::nullopt, 1e-300, 1e-300}},
        {13, {-1e22, 1e22, -1e22}},
        {14, {0.75, 0.7499998999999999, 0.75}},
        {99, {1e300, 1e-300, 123456789012345678.0}},
        {100, {1e300, 1e-300, 123456789012345678.0}},
        {999, {0.5, 0.5, 0.5}},
        {1000, {0.5, 0.25, 0.5}},
        {9999999, {0.5, 0.25, 0.5}},
        {10000000, {0.5, 0.25, 0.5}},
        {3, {0.5, 0.25, 0.5}},
        {4, {0.5, 0.25, 0.6}},
        {18446744073709551615u, {0.5, 0.25, 0.6}},
    };
    ExpectSameTable(OneAtATime(rows), Plain(rows), "one at a time");

    // Held rows whose step's text grows past 16 digits, made from columns.
    {
        std::vector<Row> longSteps;
        const std::size_t first = 9'999'999'999'999'990;
        std::vector<double> columns[3];
        for (std::size_t k = 0; k < 30; ++k) {
            longSteps.push_back({first + k, {0.5, -7.0, 1e-300}});
            for (int c = 0; c < 3; ++c) columns[c].push_back(*longSteps.back().cells[c]);
        }
        CsvRowText text;
        std::vector<char> buffer(longSteps.size() * CsvRowText::kRoom);
        char* const end = text.Rows(buffer.data(), first,
                                    {columns[0].data(), columns[1].data(), columns[2].data(), columns[0].size()});
        ExpectSameTable(std::string(kCsvHeader) + std::string(buffer.data(), end), Plain(longSteps), "long steps");
    }

    // The same rows with a restart between any two: the rows before it in a
    // buffer then overwritten, those after in another.
    for (std::size_t cut = 1; cut < rows.size(); ++cut) {
        CsvRowText text;
        std::vector<char> before(rows.size() * CsvRowText::kRoom), after(before.size());
        char* out = before.data();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (k == cut) {
                const std::size_t written = static_cast<std::size_t>(out - before.data());
                std::copy(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(written), after.begin());
                std::fill(before.begin(), before.end(), 'x');
                text.Restart();
                out = after.data() + written;
            }
            out = text.Write(out, rows[k].step, Pointer(rows[k].cells[0]), Pointer(rows[k].cells[1]),
                             Pointer(rows[k].cells[2]));
        }
        ExpectSameTable(std::string(kCsvHeader) + std::string(after.data(), out), Plain(rows),
                        "restart before row " + std::to_string(cut));
    }
}

}  // namespace
}  // namespace pidtable
