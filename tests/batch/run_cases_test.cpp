// The batch run on each way a run can end, against RunCommand itself: the
// series, the CSV table read back, and the steps handed to the metrics.
#include <pidbatch/box_texts.h>
#include <pidbatch/common_steps.h>
#include <pidbatch/streamed_csv.h>
#include "recording_sink.h"

#include <pidseries/coded_column.h>
#include <pidtable/csv_table.h>
#include <pidseries/value_column.h>
#include <pidtext/error_text.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace pidbatch {
namespace {

using pidcore::testing::RecordingSink;
using pidtable::CsvTable;
using pidanalysis::SeriesMetrics;
using pidseries::ForEachCommonStep;

// A stable loop over all three levels and the ramp; values with no short
// binary form, so that the table must use every digit.
const std::string kMemo5 = "400\r\n100\r\n200\r\n300\r\n0,05\r\n10\r\n5\r\n25";
const std::string kMemo3 = "0,1\r\n0,1\r\n0,01\r\n0,3";
const std::string kMemo1 = "0,1\r\n0,01\r\n0,05\r\n0,7";

// Where a run ends, told by how far Series1 and Series2 got.
enum class End { Completed, BeforeTheRuns, InTheNormalRun, BetweenTheRuns, InTheScaledRun };

End EndOf(std::size_t series1, std::size_t series2, std::size_t steps) {
    if (series1 == steps && series2 == steps) return End::Completed;
    if (series1 == 0) return End::BeforeTheRuns;
    if (series1 < steps) return End::InTheNormalRun;
    return series2 == 0 ? End::BetweenTheRuns : End::InTheScaledRun;
}

struct RunCase {
    const char* name;
    std::string memo5, memo3, memo1;
    const char* error;  // as the error box shows it; empty when the run completes
    End end;
};

// The run that a run ending there stopped: the one going, or the next to
// begin (a value it reads did not convert).
pidcore::Controller StoppedRun(End end) {
    return end == End::BeforeTheRuns || end == End::InTheNormalRun ? pidcore::Controller::Normal
                                                                   : pidcore::Controller::Scaled;
}

// A run whose scaled run drew nothing gives the normal controller's figures
// alone.
bool NormalAloneAt(End end) {
    return end == End::BeforeTheRuns || end == End::InTheNormalRun || end == End::BetweenTheRuns;
}

// The setpoints the scaled run draws on memo5 when both runs complete.
std::vector<double> Setpoints(const std::string& memo5) {
    RecordingSink normal, scaled, setpoint;
    pidcore::RunCommand(pidcore::TextLines(memo5), pidcore::TextLines(kMemo3), pidcore::TextLines(kMemo1), normal,
                        scaled, setpoint, U',');
    std::vector<double> values;
    for (const pidcore::Point& p : setpoint.points) values.push_back(p.Y);
    return values;
}

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

std::vector<double> Values(const pidseries::SeriesValues& column) {
    std::vector<double> values;
    for (std::size_t i = 0; i < column.Count(); ++i) values.push_back(column.Y(i));
    return values;
}

std::vector<double> Values(const RecordingSink& sink) {
    std::vector<double> values;
    for (std::size_t i = 0; i < sink.points.size(); ++i) {
        EXPECT_EQ(sink.points[i].X, static_cast<double>(i));
        values.push_back(sink.points[i].Y);
    }
    return values;
}

std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
    return bits;
}

std::string Csv(const pidseries::SeriesValues& normal, const pidseries::SeriesValues& scaled,
                const pidseries::SeriesValues& setpoint) {
    std::string csv;
    std::size_t pieces = 0;
    CsvTable(normal, scaled, setpoint).WriteTo([&](std::string_view piece) {
        csv += piece;
        ++pieces;
    });
    EXPECT_GE(pieces, 1u);
    return csv;
}

// The table read back: the step column and, for each series (and u), its
// cells up to the first empty one, which must be followed by no value.
struct ReadBack {
    std::vector<double> columns[5];
};

ReadBack ReadCsv(const std::string& csv, std::string_view header = pidtable::kCsvHeader) {
    const std::size_t values = header == pidtable::kCsvHeader ? 3 : 5;
    ReadBack table;
    std::istringstream in(csv);
    std::string row;
    std::getline(in, row);
    EXPECT_EQ(row + '\n', header);
    bool ended[5] = {false, false, false, false, false};
    for (std::size_t step = 0; std::getline(in, row); ++step) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream fields(row);
        while (std::getline(fields, cell, ',')) cells.push_back(cell);
        if (row.ends_with(',')) cells.emplace_back();
        EXPECT_EQ(cells.size(), values + 1) << row;
        if (cells.size() != values + 1) break;
        EXPECT_EQ(cells[0], std::to_string(step));
        for (std::size_t c = 0; c < values; ++c) {
            const std::string& text = cells[c + 1];
            if (text.empty()) {
                ended[c] = true;
                continue;
            }
            EXPECT_FALSE(ended[c]) << "a value after an empty cell in row " << step;
            double value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
            table.columns[c].push_back(value);
        }
    }
    return table;
}

// Each line of csv cut after its fourth field.
std::string FirstFourColumns(const std::string& csv) {
    std::string cut;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        std::size_t end = 0;
        for (int field = 0; field < 4 && end != std::string::npos; ++field) end = line.find(',', end + (field > 0));
        cut += line.substr(0, end) + '\n';
    }
    return cut;
}

class BatchRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(BatchRun, GivesRunCommandsPointsAndTableBitForBit) {
    const RunCase& c = GetParam();
    const BoxTexts texts{c.memo1, c.memo3, c.memo5};

    RecordingSink reference1, reference2, reference3;
    std::string referenceError;
    try {
        pidcore::RunCommand(pidcore::TextLines(c.memo5), pidcore::TextLines(c.memo3), pidcore::TextLines(c.memo1),
                            reference1, reference2, reference3, U',');
    } catch (...) {
        referenceError = pidtext::ErrorText(std::current_exception());
    }
    ASSERT_EQ(referenceError, c.error);
    const std::size_t stepCount = c.memo5.starts_with("400") ? 401 : 0;
    EXPECT_EQ(EndOf(reference1.points.size(), reference2.points.size(), stepCount), c.end);

    pidseries::MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    pidseries::ValueColumn normal(budget), scaled(budget), setpoint(budget);
    const std::exception_ptr error = RunOnTexts(texts, normal, scaled, setpoint, U',');
    EXPECT_EQ(error ? pidtext::ErrorText(error) : "", c.error);
    EXPECT_EQ(Bits(Values(normal)), Bits(Values(reference1)));
    EXPECT_EQ(Bits(Values(scaled)), Bits(Values(reference2)));
    EXPECT_EQ(Bits(Values(setpoint)), Bits(Values(reference3)));

    const ReadBack table = ReadCsv(Csv(normal, scaled, setpoint));
    EXPECT_EQ(Bits(table.columns[0]), Bits(Values(reference1)));
    EXPECT_EQ(Bits(table.columns[1]), Bits(Values(reference2)));
    EXPECT_EQ(Bits(table.columns[2]), Bits(Values(reference3)));

    // The metrics' steps, from the kept series and while a run goes on.
    using Step = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
    std::vector<Step> kept, streamed;
    const auto collect = [](std::vector<Step>& into) {
        return [&into](const pidcore::StepValues& step) {
            into.emplace_back(std::bit_cast<std::uint64_t>(step.normal), std::bit_cast<std::uint64_t>(step.scaled),
                              std::bit_cast<std::uint64_t>(step.setpoint));
        };
    };
    ForEachCommonStep(normal, scaled, setpoint, collect(kept));
    pidseries::CodedColumn streamedSeries1(budget);
    StreamedSteps steps(streamedSeries1, [take = collect(streamed)](const pidcore::StepColumns& slice) {
        for (std::size_t k = 0; k < slice.count; ++k) take({slice.normal[k], slice.scaled[k], slice.setpoint[k]});
    });
    RunOnTexts(texts, steps.Series1(), steps.Series2(), steps.Series3(), U',');
    EXPECT_EQ(kept.size(), std::min({reference1.points.size(), reference2.points.size(), reference3.points.size()}));
    EXPECT_EQ(streamed, kept);

    // The figures of what the run reached: both controllers' over the steps
    // all three series reached; or, where the scaled run drew nothing, the
    // normal controller's alone over its steps, each against the setpoint
    // the scaled run draws when it runs.
    const pidanalysis::MetricsSettings settings{2, 10, 90, true};
    const bool stopped = !std::string(c.error).empty();
    const pidanalysis::RunMetrics figures =
        SeriesMetrics(normal, scaled, setpoint, stopped, pidcore::TextLines(c.memo5), U',', settings);
    pidanalysis::RunMetrics expected;
    if (NormalAloneAt(c.end)) {
        pidanalysis::MetricsAccumulator alone(settings, pidanalysis::MetricsAccumulator::Controllers::NormalAlone);
        const std::vector<double> normalValues = Values(normal);
        const std::vector<double> setpoints = normalValues.empty() ? std::vector<double>{} : Setpoints(c.memo5);
        for (std::size_t i = 0; i < normalValues.size(); ++i)
            alone.Add({.normal = normalValues[i], .scaled = 0, .setpoint = setpoints.at(i)});
        expected = alone.Result();
    } else {
        pidanalysis::MetricsAccumulator both(settings);
        ForEachCommonStep(normal, scaled, setpoint, [&](const pidcore::StepValues& step) { both.Add(step); });
        expected = both.Result();
    }
    EXPECT_EQ(figures.withScaled, !NormalAloneAt(c.end));
    EXPECT_EQ(figures.steps, static_cast<std::int64_t>(NormalAloneAt(c.end) ? normal.Count() : figures.steps));
    EXPECT_EQ(pidanalysis::MetricsJson(figures), pidanalysis::MetricsJson(expected));

    // The same while the run goes on, and the run it stopped.
    pidanalysis::MetricsAccumulator handed(settings);
    pidseries::CodedColumn handedSeries1(budget);
    StreamedSteps handing(handedSeries1, [&handed](const pidcore::StepColumns& slice) { handed.Add(slice); });
    pidcore::RunStage stage;
    RunOnTexts(texts, handing.Series1(), handing.Series2(), handing.Series3(), U',', &stage);
    const pidanalysis::RunMetrics streamedMetrics = handing.Metrics(handed, stopped, pidcore::TextLines(c.memo5), U',');
    EXPECT_EQ(pidanalysis::MetricsJson(streamedMetrics), pidanalysis::MetricsJson(figures));
    if (stopped) {
        EXPECT_EQ(stage.Run(), StoppedRun(c.end));
        // Headed with the run and the first step it did not reach.
        const std::size_t stopStep = StoppedRun(c.end) == pidcore::Controller::Normal
                                         ? normal.Count()
                                         : std::min({normal.Count(), scaled.Count(), setpoint.Count()});
        const std::string table = pidanalysis::MetricsTable(figures, pidanalysis::RunStop{stage.Run(), c.error});
        EXPECT_EQ(table.substr(0, table.find('\n')),
                  std::string(StoppedRun(c.end) == pidcore::Controller::Normal ? "Нормальный ПИДР" : "ПИДР VEL'a") +
                      " stopped at step " + std::to_string(stopStep) + ": " + c.error);
    }

    // The table written while the run goes on is the kept series' table, byte
    // for byte, and its metrics those of the kept series: made on the run's
    // thread and on a second one.
    for (const unsigned threads : {1u, 2u}) {
        const StreamedCsv streamedCsv(texts, U',', budget, settings, threads);
        std::string written;
        streamedCsv.WriteTo([&written](std::string_view piece) { written += piece; });
        EXPECT_EQ(written, Csv(normal, scaled, setpoint)) << threads << " threads";
        EXPECT_EQ(streamedCsv.RunError() ? pidtext::ErrorText(streamedCsv.RunError()) : "", c.error);
        EXPECT_EQ(pidanalysis::MetricsJson(streamedCsv.Metrics()), pidanalysis::MetricsJson(figures));
    }

    // With the u: the same four columns byte for byte, then the u as
    // RunCommand hands them, each up to the step where its run stopped;
    // from kept columns, and while the run goes on (its metrics unchanged).
    RecordingSink referenceEffort1, referenceEffort2, series1, series2, series3;
    try {
        pidcore::RunCommand(pidcore::TextLines(c.memo5), pidcore::TextLines(c.memo3), pidcore::TextLines(c.memo1),
                            series1, series2, series3, U',', nullptr, {&referenceEffort1, &referenceEffort2});
    } catch (...) {
        EXPECT_EQ(pidtext::ErrorText(std::current_exception()), c.error);
    }
    pidseries::ValueColumn normal2(budget), scaled2(budget), setpoint2(budget), normalEffort(budget),
        scaledEffort(budget);
    RunOnTexts(texts, normal2, scaled2, setpoint2, U',', nullptr, {&normalEffort, &scaledEffort});
    std::string effortTable;
    CsvTable(normal2, scaled2, setpoint2, {}, pidtable::EffortValues{&normalEffort, &scaledEffort})
        .WriteTo([&effortTable](std::string_view piece) { effortTable += piece; });
    EXPECT_EQ(FirstFourColumns(effortTable), Csv(normal, scaled, setpoint));
    const ReadBack withEffort = ReadCsv(effortTable, pidtable::kEffortCsvHeader);
    EXPECT_EQ(Bits(withEffort.columns[3]), Bits(Values(referenceEffort1)));
    EXPECT_EQ(Bits(withEffort.columns[4]), Bits(Values(referenceEffort2)));
    for (const unsigned threads : {1u, 2u}) {
        const StreamedCsv streamedCsv(texts, U',', budget, settings, threads, nullptr, {true, {}});
        std::string written;
        streamedCsv.WriteTo([&written](std::string_view piece) { written += piece; });
        EXPECT_EQ(written, effortTable) << threads << " threads";
        EXPECT_EQ(streamedCsv.RunError() ? pidtext::ErrorText(streamedCsv.RunError()) : "", c.error);
        EXPECT_EQ(pidanalysis::MetricsJson(streamedCsv.Metrics()), pidanalysis::MetricsJson(figures));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchRun,
    ::testing::Values(RunCase{"Completes", kMemo5, kMemo3, kMemo1, "", End::Completed},
                      RunCase{"NoStepsAtLimitMinusOne", "-1" + kMemo5.substr(3), kMemo3, kMemo1, "", End::Completed},
                      RunCase{"ConversionErrorInTheSchedule", kMemo5.substr(0, 20) + "x" + kMemo5.substr(20), kMemo3,
                              kMemo1, "'x0,05' is not a valid floating point value.", End::BeforeTheRuns},
                      RunCase{"ConversionErrorInTheNormalPid", kMemo5, "0,1\r\n0,1\r\n0.01\r\n0,3", kMemo1,
                              "'0.01' is not a valid floating point value.", End::BeforeTheRuns},
                      // The normal run completes; reading the scaled PID's values stops it.
                      RunCase{"ConversionErrorAfterTheNormalRun", kMemo5, kMemo3, "0,1\r\n0,01\r\n0.05\r\n0,7",
                              "'0.05' is not a valid floating point value.", End::BetweenTheRuns},
                      RunCase{"MathErrorInTheNormalRun", kMemo5, "0,1\r\n0,1\r\n0,01\r\n0", kMemo1,
                              "Floating point division by zero.", End::InTheNormalRun},
                      // A gain so large that the normal output leaves the double range.
                      RunCase{"OverflowInTheNormalRun", kMemo5, "1e300\r\n0\r\n0\r\n1e300", kMemo1,
                              "Floating point overflow.", End::InTheNormalRun},
                      // The scaled output outgrows the double range part of the way in.
                      RunCase{"OverflowInTheScaledRun", kMemo5, kMemo3, "1e30\r\n0\r\n0\r\n1",
                              "Floating point overflow.", End::InTheScaledRun}),
    [](const auto& info) { return std::string(info.param.name); });

// A run longer than a table piece and a column chunk.
TEST(BatchRunLong, TableOfManyPiecesReadsBackWhole) {
    const BoxTexts texts{kMemo1, kMemo3, "99999" + kMemo5.substr(3)};
    pidseries::MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    pidseries::ValueColumn normal(budget), scaled(budget), setpoint(budget);
    ASSERT_FALSE(RunOnTexts(texts, normal, scaled, setpoint, U','));
    ASSERT_EQ(normal.Count(), 100000u);
    const ReadBack table = ReadCsv(Csv(normal, scaled, setpoint));
    EXPECT_EQ(Bits(table.columns[0]), Bits(Values(normal)));
    EXPECT_EQ(Bits(table.columns[1]), Bits(Values(scaled)));
    EXPECT_EQ(Bits(table.columns[2]), Bits(Values(setpoint)));
}

// A table longer than a piece, each row handed over as the scaled run
// reaches it (with the u too); a piece that cannot be written stops the
// writing, not the run, and is reported once the run is over.
TEST(BatchRunLong, StreamedTableIsTheKeptTableAndAFailedWriteStillRunsToTheEnd) {
    const BoxTexts texts{kMemo1, kMemo3, "99999" + kMemo5.substr(3)};
    pidseries::MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    pidseries::ValueColumn normal(budget), scaled(budget), setpoint(budget), normalEffort(budget), scaledEffort(budget);
    ASSERT_FALSE(RunOnTexts(texts, normal, scaled, setpoint, U',', nullptr, {&normalEffort, &scaledEffort}));
    std::string withEffort;
    CsvTable(normal, scaled, setpoint, {}, pidtable::EffortValues{&normalEffort, &scaledEffort})
        .WriteTo([&withEffort](std::string_view piece) { withEffort += piece; });
    for (const unsigned threads : {1u, 2u}) {
        const StreamedCsv streamed(texts, U',', budget, pidanalysis::MetricsSettings{}, threads);
        std::string written;
        streamed.WriteTo([&written](std::string_view piece) { written += piece; });
        EXPECT_EQ(written, Csv(normal, scaled, setpoint)) << threads << " threads";
        written.clear();
        StreamedCsv(texts, U',', budget, std::nullopt, threads, nullptr, {true, {}})
            .WriteTo([&written](std::string_view piece) { written += piece; });
        EXPECT_EQ(written, withEffort) << threads << " threads, with the u";

        // The header's piece, and a piece of rows (made on the second thread
        // when there is one).
        for (const std::size_t failing : {1u, 2u}) {
            std::size_t pieces = 0;
            const auto write = [&pieces, failing](std::string_view) {
                if (++pieces == failing) throw std::runtime_error("No space left on device");
            };
            EXPECT_THROW(streamed.WriteTo(write), std::runtime_error);
            EXPECT_EQ(pieces, failing) << threads << " threads";
            EXPECT_FALSE(streamed.RunError());
            EXPECT_EQ(streamed.Metrics().steps, 100000);
        }
    }
}

// A column whose budget runs out keeps what fitted and stops the run the way
// the chart's series do: with "Out of memory".
TEST(BatchRunLong, SpentBudgetStopsTheRunWithOutOfMemory) {
    const BoxTexts texts{kMemo1, kMemo3, "999999" + kMemo5.substr(3)};
    pidseries::MemoryBudget budget(3 * pidseries::ValueColumn::kChunkBytes);
    pidseries::ValueColumn normal(budget), scaled(budget), setpoint(budget);
    ASSERT_GT(1'000'000u, 3 * pidseries::ValueColumn::kChunkSize);
    const std::exception_ptr error = RunOnTexts(texts, normal, scaled, setpoint, U',');
    ASSERT_TRUE(error);
    EXPECT_EQ(pidtext::ErrorText(error), "Out of memory.");
    EXPECT_EQ(normal.Count(), 3 * pidseries::ValueColumn::kChunkSize);
    EXPECT_EQ(scaled.Count(), 0u);
    // The normal run's figures over the steps it kept.
    const pidanalysis::RunMetrics m =
        SeriesMetrics(normal, scaled, setpoint, true, pidcore::TextLines(texts.memo5), U',', {});
    EXPECT_FALSE(m.withScaled);
    EXPECT_EQ(m.steps, static_cast<std::int64_t>(normal.Count()));
}

// A run cancelled in either run: the figures of what it reached, headed with
// the run cancelled.
TEST(BatchRunLong, CancelledRunIsHeadedWithTheRunCancelled) {
    class CancelAt final : public pidcore::RunProgress {
    public:
        explicit CancelAt(std::int64_t steps) : steps_(steps) {}
        bool Proceed(pidcore::Controller controller, std::int64_t done, std::int64_t total) override {
            return (controller == pidcore::Controller::Scaled ? total + done : done) < steps_;
        }

    private:
        std::int64_t steps_;
    };
    const BoxTexts texts{kMemo1, kMemo3, "9999" + kMemo5.substr(3)};
    pidseries::MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    for (const auto& [at, run, line] :
         {std::tuple{1000, pidcore::Controller::Normal, "Нормальный ПИДР stopped at step 1024: Run cancelled."},
          std::tuple{10000 + 1000, pidcore::Controller::Scaled, "ПИДР VEL'a stopped at step 1024: Run cancelled."}}) {
        pidseries::ValueColumn normal(budget), scaled(budget), setpoint(budget);
        CancelAt cancel(at);
        pidcore::RunStage stage(&cancel);
        const std::exception_ptr error = RunOnTexts(texts, normal, scaled, setpoint, U',', &stage);
        ASSERT_TRUE(error);
        EXPECT_EQ(stage.Run(), run);
        const pidanalysis::RunMetrics m =
            SeriesMetrics(normal, scaled, setpoint, true, pidcore::TextLines(texts.memo5), U',', {});
        EXPECT_EQ(m.withScaled, run == pidcore::Controller::Scaled);
        EXPECT_EQ(m.steps, 1024);
        const std::string table =
            pidanalysis::MetricsTable(m, pidanalysis::RunStop{stage.Run(), pidtext::ErrorText(error)});
        EXPECT_EQ(table.substr(0, table.find('\n')), line);
    }
}

}  // namespace
}  // namespace pidbatch
