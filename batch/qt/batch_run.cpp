#include "batch_run.h"

#include "chart_export.h"
#include "map_export.h"

#include <pidanalysis/metrics.h>
#include <pidbatch/batch_processors.h>
#include <pidbatch/box_texts.h>
#include <pidbatch/common_steps.h>
#include <pidbatch/discarding_sink.h>
#include <pidbatch/loop_values.h>
#include <pidbatch/output_files.h>
#include <pidbatch/progress_bar.h>
#include <pidbatch/standard_streams.h>
#include <pidbatch/streamed_csv.h>
#include <pidbatch/sweep.h>
#include <pidbatch/sweep_merge.h>
#include <pidplot/line_series_values.h>
#include <pidplot/series_colours.h>
#include <pidtext/series_titles.h>
#include <pidseries/coded_column.h>
#include <pidseries/series_values.h>
#include <pidtable/csv_table.h>
#include <pidtext/control_characters.h>
#include <pidtext/error_text.h>
#include <pidtext/messages.h>
#include <pidtextqt/grouped_numbers.h>

#include <QGuiApplication>
#include <QLocale>

#include <unistd.h>

#include <optional>
#include <string>

namespace pidbatchqt {

using namespace pidbatch;

namespace {

// A Qt application for drawing on an offscreen screen, whatever display the
// environment names: a batch run never needs one.
class OffscreenApplication {
public:
    OffscreenApplication() : app_(argc_, argv_) {}

private:
    char name_[11] = "pidcompare";
    char platformOption_[10] = "-platform";
    char platform_[10] = "offscreen";
    char* argv_[4] = {name_, platformOption_, platform_, nullptr};
    int argc_ = 3;
    QGuiApplication app_;
};

template <class Action>
bool Attempt(Action&& action) {
    try {
        action();
        return true;
    } catch (...) {
        PrintError(std::current_exception());
        return false;
    }
}

// How the run ended: the error that stopped it (null when it completed) and
// the run it stopped, which the table's heading and JSON's "stopped" name.
struct RunEnd {
    std::exception_ptr error;
    pidcore::Controller run = pidcore::Controller::Normal;
};

// The message reads as on standard error, in both forms.
void PrintMetrics(MetricsFormat format, const pidanalysis::RunMetrics& metrics, const RunEnd& end) {
    std::optional<pidanalysis::RunStop> stop;
    if (end.error) stop = pidanalysis::RunStop{end.run, pidtext::EscapedControls(pidtext::ErrorText(end.error))};
    PrintOut(format == MetricsFormat::Json ? pidanalysis::MetricsJson(metrics, stop)
                                           : pidanalysis::MetricsTable(metrics, stop));
}

// The table's u columns and comment, as the options ask.
pidtable::CsvLayout LayoutOf(const BatchOptions& options, const BoxTexts& texts) {
    pidtable::CsvLayout layout{options.effort, {}};
    if (options.headerComment) layout.comment = pidtable::CommentLines(HeaderCommentLines(texts, ProgramVersion()));
    return layout;
}

// Writes what the run left in the three series (and the u, when the table
// has them); false when an output failed.
bool WriteOutputs(const BatchOptions& options, const BoxTexts& texts, const pidseries::SeriesValues& normal,
                  const pidseries::SeriesValues& scaled, const pidseries::SeriesValues& setpoint,
                  std::optional<pidtable::EffortValues> effort, const std::vector<const pidplot::TLineSeries*>& chart,
                  const RunEnd& end) {
    bool written = true;
    if (options.csvFile)
        written &= Attempt([&] {
            WriteCsv(*options.csvFile,
                     pidtable::CsvTable(normal, scaled, setpoint, {}, effort, LayoutOf(options, texts).comment));
        });
    if (options.image) written &= Attempt([&] { SaveChartImage(*options.image, chart); });
    if (options.metrics != MetricsFormat::None) {
        written &= Attempt([&] {
            PrintMetrics(options.metrics,
                         pidanalysis::SeriesMetrics(normal, scaled, setpoint, end.error != nullptr,
                                                    pidcore::TextLines(texts.memo5), options.decimalSeparator,
                                                    options.metricsSettings),
                         end);
        });
    }
    return written;
}

// The bar names the two runs as the window's progress dialog does: by their
// group boxes' captions.
RunProgressBar NamedRuns(ProgressBar& bar) { return {bar, pidtext::kNormalOutputTitle, pidtext::kScaledOutputTitle}; }

// The run on the texts into the three series (and the u into effort), its
// progress on a bar, which is gone again when it returns.
RunEnd Run(const BoxTexts& texts, pidcore::SeriesSink& series1, pidcore::SeriesSink& series2,
           pidcore::SeriesSink& series3, const BatchOptions& options, pidcore::EffortSinks effort = {}) {
    ProgressBar bar(!options.quiet);
    RunProgressBar progress = NamedRuns(bar);
    pidcore::RunStage stage(&progress);
    const std::exception_ptr error =
        RunOnTexts(texts, series1, series2, series3, options.decimalSeparator, &stage, effort);
    bar.Clear();
    return {error, stage.Run()};
}

// The series kept as the image, the table or only the metrics need them;
// false when an output failed.
bool RunAndWrite(const BatchOptions& options, const BoxTexts& texts, pidseries::MemoryBudget& budget, RunEnd& end) {
    if (options.image) {
        // The chart's own series, so that the drawing is the window's.
        const OffscreenApplication app;
        pidplot::TLineSeries series1(pidplot::kNormalOutputColour, &budget),
            series2(pidplot::kScaledOutputColour, &budget), series3(pidplot::kSetpointColour, &budget);
        series1.SetTitle(QString::fromUtf8(pidtext::kNormalOutputTitle));
        series2.SetTitle(QString::fromUtf8(pidtext::kScaledOutputTitle));
        series3.SetTitle(QString::fromUtf8(pidtext::kSetpointTitle));
        // The u for the table only: the chart does not draw them.
        pidseries::CodedColumn normalEffort(budget), scaledEffort(budget);
        const bool effort = options.csvFile && options.effort;
        end = Run(texts, series1, series2, series3, options,
                  effort ? pidcore::EffortSinks{&normalEffort, &scaledEffort} : pidcore::EffortSinks{});
        return WriteOutputs(
            options, texts, pidplot::LineSeriesValues(series1), pidplot::LineSeriesValues(series2),
            pidplot::LineSeriesValues(series3),
            effort ? std::optional<pidtable::EffortValues>({&normalEffort, &scaledEffort}) : std::nullopt,
            {&series1, &series2, &series3}, end);
    }
    const bool withMetrics = options.metrics != MetricsFormat::None;
    if (options.csvFile) {
        // The rows written as the run makes them; on the terminal the bar is
        // drawn on, they would share its line, and it is left out.
        ProgressBar bar(!options.quiet && !(*options.csvFile == "-" && OutputOnBarTerminal()));
        RunProgressBar progress = NamedRuns(bar);
        pidcore::RunStage stage(&progress);
        const StreamedCsv table(texts, options.decimalSeparator, budget,
                                withMetrics ? std::optional(options.metricsSettings) : std::nullopt,
                                BatchProcessors(options.jobs), &stage, LayoutOf(options, texts));
        bool written = Attempt([&] { WriteCsv(*options.csvFile, table); });
        bar.Clear();
        if (table.Ran()) {
            end = {table.RunError(), stage.Run()};
            if (withMetrics) written &= Attempt([&] { PrintMetrics(options.metrics, table.Metrics(), end); });
            return written;
        }
        // The file could not be made: the run goes on without it.
        BatchOptions rest = options;
        rest.csvFile.reset();
        return RunAndWrite(rest, texts, budget, end) && written;
    }
    if (withMetrics) {
        pidanalysis::MetricsAccumulator metrics(options.metricsSettings);
        pidseries::CodedColumn series1(budget);
        StreamedSteps steps(series1, [&metrics](const pidcore::StepColumns& slice) { metrics.Add(slice); });
        end = Run(texts, steps.Series1(), steps.Series2(), steps.Series3(), options);
        return Attempt([&] {
            PrintMetrics(
                options.metrics,
                steps.Metrics(metrics, end.error != nullptr, pidcore::TextLines(texts.memo5), options.decimalSeparator),
                end);
        });
    }
    DiscardingSink series1, series2, series3;
    end = Run(texts, series1, series2, series3, options);
    return true;
}

// The status of a sweep's rows or of a merged grid. Rows that hold a run's
// error (or, without runs, a value's) say so on standard error, after them,
// in one line: a sweep whose rows are whole is then told apart from one that
// failed.
int SweepStatus(const SweepRequest& sweep, std::size_t stopped, std::size_t rows) {
    if (stopped == 0) return kExitCompleted;
    const QLocale grouped = pidtextqt::Grouped(QLocale::system());
    const auto text = [&grouped](std::size_t n) { return grouped.toString(qulonglong{n}).toStdString(); };
    const char* pattern =
        sweep.figures == SweepFigures::StabilityOnly ? pidtext::kValuesNotConverted : pidtext::kRunsStopped;
    PrintErrorLine(pidtext::Message(pattern, {text(stopped), text(rows)}));
    return kExitStopped;
}

// The figures that need only the loops' values: --stability's text, then the
// map. A loop they need whose value did not convert gets its message, in the
// runs' order, unless the run told that very message already (it stopped at
// the same value); false then, or when an output failed.
bool WriteLoopFigures(const BatchOptions& options, const BoxTexts& texts, std::exception_ptr runError) {
    const LoopValues loops = ReadLoops(texts, options.decimalSeparator);
    bool written = true;
    // After the run's metrics table, a blank line, as between its sections.
    const std::string_view gap = options.metrics == MetricsFormat::Table ? "\n" : "";
    if (options.stability != MetricsFormat::None)
        written &= Attempt([&] { PrintOut(std::string(gap) + StabilityText(loops, options.stability)); });
    const bool all = options.stability != MetricsFormat::None;
    const auto mapped = [&options](Box box) { return options.stabilityMap && options.stabilityMap->box == box; };
    for (const auto& [box, error] :
         {std::pair{Box::Memo3, loops.normalError}, std::pair{Box::Memo1, loops.scaledError}})
        if (error && (all || mapped(box))) {
            if (!runError || pidtext::ErrorText(runError) != pidtext::ErrorText(error)) PrintError(error);
            written = false;
        }
    if (!options.stabilityMap) return written;
    std::optional<pidplot::MapLoop> loop;
    if (mapped(Box::Memo3) && loops.normal) loop = pidplot::MapLoopOf(*loops.normal);
    if (mapped(Box::Memo1) && loops.scaled) loop = pidplot::MapLoopOf(*loops.scaled);
    if (!loop) return false;
    const OffscreenApplication app;
    return Attempt([&] {
               SaveStabilityMap(*options.image, *options.stabilityMap, *loop, BatchProcessors(options.jobs));
           }) &&
           written;
}

int RunOnce(const BatchOptions& options, const BoxTexts& texts) {
    const bool loopFigures = options.stability != MetricsFormat::None || options.stabilityMap;
    // With the map, --image is the map's: the run draws no chart.
    BatchOptions run = options;
    if (options.stabilityMap) run.image.reset();
    bool completed = true;
    RunEnd end;
    // Nothing runs for the loops' figures alone.
    if (!loopFigures || run.csvFile || run.image || run.metrics != MetricsFormat::None) {
        // The same share of the machine's memory as the window's chart takes.
        pidseries::MemoryBudget budget(pidseries::MemoryBudget::SystemBudget());
        const bool written = RunAndWrite(run, texts, budget, end);
        // After the rows the run handed over.
        if (end.error) PrintError(end.error);
        completed = !end.error && written;
    }
    if (loopFigures) completed &= WriteLoopFigures(options, texts, end.error);
    return completed ? kExitCompleted : kExitStopped;
}

}  // namespace

const char* ProgramVersion() { return "pidcompare " PIDCOMPARE_VERSION; }

int RunBatch(const BatchOptions& options) {
    if (options.csvFile && *options.csvFile != "-") CheckNotParameterFile(*options.csvFile, "--csv");
    if (options.image) CheckNotParameterFile(options.image->file, "--image");

    if (!options.mergeParts.empty()) {
        // The parts' rows as they are: no run, no parameter file.
        const std::size_t stopped =
            MergeParts(*options.sweep, options.mergeParts, [](std::string_view text) { PrintOut(text); });
        return SweepStatus(*options.sweep, stopped, options.sweep->Runs());
    }

    BoxTexts texts;
    // As the window at its start: the failure shown, the boxes not loaded
    // left empty, and the run goes on with them.
    try {
        LoadBoxTexts(texts);
    } catch (...) {
        PrintError(std::current_exception());
    }
    ApplySettings(texts, options.settings);
    if (options.sweep) {
        // Rows that share the terminal with the bar take its line, one by one.
        ProgressBar bar(!options.quiet);
        const bool rowsOnTerminal = ::isatty(STDOUT_FILENO);
        std::size_t delivered = 0;
        const auto deliver = [&](std::string_view text) {
            if (rowsOnTerminal) bar.Clear();
            PrintOut(text);
            if (rowsOnTerminal) FlushOut();
            // The header, then one row per run of this shard.
            if (delivered++ > 0)
                bar.Show([&](double elapsed) {
                    return CountProgressParts(
                        static_cast<std::int64_t>(delivered - 1),
                        static_cast<std::int64_t>(options.sweep->EndRow() - options.sweep->FirstRow()),
                        options.sweep->figures == SweepFigures::StabilityOnly ? "rows" : "runs", elapsed);
                });
        };
        const std::size_t stopped =
            RunSweep(texts, *options.sweep, options.decimalSeparator, BatchProcessors(options.jobs), deliver);
        bar.Clear();
        return SweepStatus(*options.sweep, stopped, options.sweep->EndRow() - options.sweep->FirstRow());
    }
    return RunOnce(options, texts);
}

}  // namespace pidbatchqt
