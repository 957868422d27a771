// The CSV rows, however they are made (a row at a time, columns at a time,
// across pieces, after a jump or in another buffer), are the rows written the plain
// way: the step, then each value's exact text or an empty cell; in a table
// with effort, two cells more. The comment before the header.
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

// The three series' cells, then the two u (left out of a table without
// effort).
struct Row {
    std::size_t step;
    Value cells[5];
};

std::size_t CellsOf(bool effort) { return effort ? 5 : 3; }
std::string_view HeaderOf(bool effort) { return effort ? kEffortCsvHeader : kCsvHeader; }

std::string Plain(const std::vector<Row>& rows, bool effort) {
    std::string text(HeaderOf(effort));
    for (const Row& row : rows) {
        text += std::to_string(row.step);
        for (std::size_t c = 0; c < CellsOf(effort); ++c)
            text += "," + (row.cells[c] ? pidtext::ExactText(*row.cells[c]) : std::string());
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

// In a table without effort the u are handed too, and left out.
std::string OneAtATime(const std::vector<Row>& rows, bool effort) {
    std::string text;
    CsvRows table([&text](std::string_view piece) { text += piece; }, {effort, {}});
    for (const Row& row : rows)
        table.Row(row.step, Pointer(row.cells[0]), Pointer(row.cells[1]), Pointer(row.cells[2]), Pointer(row.cells[3]),
                  Pointer(row.cells[4]));
    table.Finish();
    return text;
}

char* Write(CsvRowText& text, char* out, const Row& row) {
    return text.Write(out, row.step, Pointer(row.cells[0]), Pointer(row.cells[1]), Pointer(row.cells[2]),
                      Pointer(row.cells[3]), Pointer(row.cells[4]));
}

// The columns of steps from first on, count of them: the u only with effort.
pidcore::StepColumns ColumnsOf(const std::vector<double> (&columns)[5], std::size_t first, std::size_t count,
                               bool effort) {
    return {columns[0].data() + first,
            columns[1].data() + first,
            columns[2].data() + first,
            count,
            effort ? columns[3].data() + first : nullptr,
            effort ? columns[4].data() + first : nullptr};
}

// Held and changing values as a run's columns have them: a setpoint held for
// long stretches, outputs and u that settle and move again, all held across
// each multiple of 10000 (texts of every length), columns that end (a
// scaled u a step before its output).
std::vector<Row> RunLike(std::size_t steps) {
    const double held[] = {2.0, 0.1 + 0.2, -2.2250738585072014e-308, 1e300, 0.5617313666666667};
    std::vector<Row> rows;
    for (std::size_t k = 0; k < steps; ++k) {
        const double setpoint = static_cast<double>((k + 2500) / 5000);
        const std::size_t block = (k + 1000) / 10000;
        if ((k + 1000) % 10000 < 1500) {
            rows.push_back({k,
                            {held[block % 5], held[(block + 1) % 5], held[(block + 3) % 5], held[(block + 2) % 5],
                             held[(block + 4) % 5]}});
            continue;
        }
        const bool settling = (k % 3000) < 1000;
        const double normal = settling ? setpoint - std::exp(-double(k % 3000) / 50) : setpoint;
        const double normalEffort = settling ? std::exp(-double(k % 3000) / 50) / 50 : -5.551115123125783e-17;
        const double scaled = std::sin(double(k) * 1e-3) * 1e-7 * double(k % 7);
        const double scaledEffort = std::cos(double(k) * 1e-3) * 1e-4;
        rows.push_back({k,
                        {normal, k < steps - 5 ? Value(scaled) : std::nullopt, setpoint, normalEffort,
                         k < steps - 6 ? Value(scaledEffort) : std::nullopt}});
    }
    return rows;
}

class CsvLayouts : public ::testing::TestWithParam<bool> {};

TEST_P(CsvLayouts, RunLikeRowsAsWrittenPlainlyOneAtATimeAndInColumns) {
    const bool effort = GetParam();
    // Several pieces of a megabyte, the steps crossing each power of ten.
    const std::vector<Row> rows = RunLike(150001);
    const std::string expected = Plain(rows, effort);
    ExpectSameTable(OneAtATime(rows, effort), expected, "one at a time");

    std::vector<double> columns[5];
    for (const Row& row : rows)
        for (int c = 0; c < 5; ++c) columns[c].push_back(row.cells[c].value_or(0));
    std::string text;
    CsvRows table([&text](std::string_view piece) { text += piece; }, {effort, {}});
    const std::size_t common = rows.size() - 6;  // where all have values
    for (std::size_t first = 0, length = 1; first < common; first += length, length = length * 3 % 1001 + 1) {
        length = std::min(length, common - first);
        table.Rows(first, ColumnsOf(columns, first, length, effort));
    }
    for (std::size_t k = common; k < rows.size(); ++k)
        table.Row(k, Pointer(rows[k].cells[0]), Pointer(rows[k].cells[1]), Pointer(rows[k].cells[2]),
                  Pointer(rows[k].cells[3]), Pointer(rows[k].cells[4]));
    table.Finish();
    ExpectSameTable(text, expected, "in columns");
}

TEST_P(CsvLayouts, EveryTurnOfCellsAndSteps) {
    const bool effort = GetParam();
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    // Each cell empty, held, changed, back or as another of its row; values
    // of every length, signs, NaN and infinity; steps that jump, go back and
    // cross powers of ten.
    const std::vector<Row> rows = {
        {0, {1.0, 2.0, 3.0, 4.0, 5.0}},
        {1, {1.0, 2.0, 3.0, 4.0, 5.0}},
        {2, {1.0, std::nullopt, 3.0, 4.0, std::nullopt}},
        {3, {1.0, std::nullopt, 3.0, std::nullopt, std::nullopt}},
        {4, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {5, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {6, {-2.2250738585072014e-308, 0.1 + 0.2, -0.0, 0.1 + 0.2, -2.2250738585072014e-308}},
        {7, {-2.2250738585072014e-308, 0.1 + 0.2, -0.0, 0.1 + 0.2, -2.2250738585072014e-308}},
        {8, {-2.2250738585072014e-308, 5.0, -0.0, -1.7976931348623157e308, -0.0}},
        {9, {kNan, 5.0, INFINITY, -INFINITY, kNan}},
        {10, {kNan, 5.0, INFINITY, -INFINITY, kNan}},
        // Cells equal to another of the same row, or nearly: zeros of both
        // signs, beside an empty cell.
        {11, {0.0, -0.0, 0.0, -0.0, 0.0}},
        {12, {std::nullopt, 1e-300, 1e-300, 1e-300, std::nullopt}},
        {13, {-1e22, 1e22, -1e22, 1e22, -1e22}},
        {14, {0.75, 0.7499998999999999, 0.75, 0.7499998999999999, 0.75}},
        {99, {1e300, 1e-300, 123456789012345678.0, 5e-324, 1.7976931348623157e308}},
        {100, {1e300, 1e-300, 123456789012345678.0, 5e-324, 1.7976931348623157e308}},
        {999, {0.5, 0.5, 0.5, 0.5, 0.5}},
        {1000, {0.5, 0.25, 0.5, 0.25, 0.5}},
        {9999999, {0.5, 0.25, 0.5, 0.25, 0.5}},
        {10000000, {0.5, 0.25, 0.5, 0.25, 0.5}},
        {3, {0.5, 0.25, 0.5, 0.25, 0.5}},
        {4, {0.5, 0.25, 0.6, 0.25, 0.7}},
        {18446744073709551615u, {0.5, 0.25, 0.6, 0.25, 0.7}},
    };
    ExpectSameTable(OneAtATime(rows, effort), Plain(rows, effort), "one at a time");

    // Held rows whose step's text grows past 16 digits, made from columns.
    {
        std::vector<Row> longSteps;
        const std::size_t first = 9'999'999'999'999'990;
        std::vector<double> columns[5];
        for (std::size_t k = 0; k < 30; ++k) {
            longSteps.push_back({first + k, {0.5, -7.0, 1e-300, -2.5e-17, 123.0}});
            for (int c = 0; c < 5; ++c) columns[c].push_back(*longSteps.back().cells[c]);
        }
        CsvRowText text(effort);
        std::vector<char> buffer(longSteps.size() * CsvRowText::kRoom);
        char* const end = text.Rows(buffer.data(), first, ColumnsOf(columns, 0, longSteps.size(), effort));
        ExpectSameTable(std::string(HeaderOf(effort)) + std::string(buffer.data(), end), Plain(longSteps, effort),
                        "long steps");
    }

    // The same rows going on in another buffer between any two rows, the
    // rows before then overwritten: a held text needs none of them.
    for (std::size_t cut = 1; cut < rows.size(); ++cut) {
        CsvRowText text(effort);
        std::vector<char> before(rows.size() * CsvRowText::kRoom), after(before.size());
        char* out = before.data();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (k == cut) {
                const std::size_t written = static_cast<std::size_t>(out - before.data());
                std::copy(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(written), after.begin());
                std::fill(before.begin(), before.end(), 'x');
                out = after.data() + written;
            }
            out = Write(text, out, rows[k]);
        }
        ExpectSameTable(std::string(HeaderOf(effort)) + std::string(after.data(), out), Plain(rows, effort),
                        "another buffer from row " + std::to_string(cut));
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, CsvLayouts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithEffort" : "Outputs"; });

// Comment lines escape what would end a line or make it read otherwise; a
// comment longer than a piece (three full boxes) comes first, whole.
TEST(CsvComment, LinesBeforeTheHeader) {
    EXPECT_EQ(CommentLines(std::vector<std::string>{"pidcompare 1.0", "memo5.txt: ", "memo3.txt: 2,5",
                                                    "memo1.txt: a\x1B[2J\tb\r\nc\u202E#"}),
              "# pidcompare 1.0\n# memo5.txt: \n# memo3.txt: 2,5\n"
              "# memo1.txt: a\\x1B[2J\\x09b\\x0D\\x0Ac\\u202E#\n");
    EXPECT_EQ(CommentLines(std::vector<std::string>{}), "");

    const std::string comment = CommentLines(std::vector<std::string>(3 * 128 * 1024, "memo3.txt: 0.5"));
    std::vector<std::string> pieces;
    CsvRows table([&pieces](std::string_view piece) { pieces.emplace_back(piece); }, {true, comment});
    const double one = 1;
    table.Row(0, &one, &one, &one, &one, nullptr);
    table.Finish();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], comment);
    EXPECT_EQ(pieces[1], std::string(kEffortCsvHeader) + "0,1,1,1,1,\n");
}

}  // namespace
}  // namespace pidtable
