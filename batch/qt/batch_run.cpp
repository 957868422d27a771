#include "batch_run.h"

#include "chart_export.h"
#include "line_series_values.h"

#include <pidanalysis/metrics.h>
#include <pidbatch/box_texts.h>
#include <pidbatch/common_steps.h>
#include <pidbatch/discarding_sink.h>
#include <pidbatch/output_files.h>
#include <pidbatch/standard_streams.h>
#include <pidbatch/sweep.h>
#include <pidplot/series_colours.h>
#include <pidseries/value_column.h>

#include <QGuiApplication>

#include <thread>

namespace pidbatchqt {

using namespace pidbatch;

namespace {

// A Qt application for drawing on an offscreen screen, whatever display the
// environment names: a batch run never needs one.
class TOffscreenApplication {
public:
    TOffscreenApplication() : app_(argc_, argv_) {}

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

void PrintMetrics(TMetricsFormat format, const pidanalysis::TRunMetrics& metrics) {
    PrintOut(format == TMetricsFormat::Json ? pidanalysis::MetricsJson(metrics) : pidanalysis::MetricsTable(metrics));
}

// Writes what the run left in the three series; false when an output failed.
bool WriteOutputs(const TBatchOptions& options, const pidseries::TSeriesValues& normal,
                  const pidseries::TSeriesValues& scaled, const pidseries::TSeriesValues& setpoint,
                  const std::vector<const pidplot::TLineSeries*>& chart) {
    bool written = true;
    if (options.csvFile) written &= Attempt([&] { WriteCsv(*options.csvFile, normal, scaled, setpoint); });
    if (options.image) written &= Attempt([&] { SaveChartImage(*options.image, chart); });
    if (options.metrics != TMetricsFormat::None) {
        pidanalysis::TMetricsAccumulator metrics;
        ForEachCommonStep(normal, scaled, setpoint, [&metrics](const pidanalysis::StepValues& step) { metrics.Add(step); });
        PrintMetrics(options.metrics, metrics.Result());
    }
    return written;
}

// The series kept as the image, the table or only the metrics need them;
// false when an output failed.
bool RunAndWrite(const TBatchOptions& options, const TBoxTexts& texts, pidseries::TMemoryBudget& budget,
                 std::exception_ptr& error) {
    if (options.image) {
        // The chart's own series, so that the drawing is the window's.
        const TOffscreenApplication app;
        pidplot::TLineSeries series1(pidplot::kNormalOutputColour, &budget),
            series2(pidplot::kScaledOutputColour, &budget), series3(pidplot::kSetpointColour, &budget);
        error = RunOnTexts(texts, series1, series2, series3, options.decimalSeparator);
        return WriteOutputs(options, TLineSeriesValues(series1), TLineSeriesValues(series2),
                            TLineSeriesValues(series3), {&series1, &series2, &series3});
    }
    if (options.csvFile) {
        pidseries::TValueColumn series1(budget), series2(budget), series3(budget);
        error = RunOnTexts(texts, series1, series2, series3, options.decimalSeparator);
        return WriteOutputs(options, series1, series2, series3, {});
    }
    if (options.metrics != TMetricsFormat::None) {
        pidanalysis::TMetricsAccumulator metrics;
        TStreamedSteps steps(budget, [&metrics](const pidanalysis::StepValues& step) { metrics.Add(step); });
        error = RunOnTexts(texts, steps.Series1(), steps.Series2(), steps.Series3(), options.decimalSeparator);
        PrintMetrics(options.metrics, metrics.Result());
        return true;
    }
    TDiscardingSink series1, series2, series3;
    error = RunOnTexts(texts, series1, series2, series3, options.decimalSeparator);
    return true;
}

int RunOnce(const TBatchOptions& options, const TBoxTexts& texts) {
    // The same share of the machine's memory as the window's chart takes.
    pidseries::TMemoryBudget budget(pidseries::TMemoryBudget::SystemBudget());
    std::exception_ptr error;
    const bool written = RunAndWrite(options, texts, budget, error);
    // After the rows the run handed over.
    if (error) PrintError(error);
    return !error && written ? kExitCompleted : kExitStopped;
}

}  // namespace

int RunBatch(const TBatchOptions& options) {
    if (options.csvFile && *options.csvFile != "-") CheckNotParameterFile(*options.csvFile, "--csv");
    if (options.image) CheckNotParameterFile(options.image->file, "--image");

    TBoxTexts texts;
    // As the window at its start: the failure shown, the boxes not loaded
    // left empty, and the run goes on with them.
    try {
        LoadBoxTexts(texts);
    } catch (...) {
        PrintError(std::current_exception());
    }
    ApplySettings(texts, options.settings);
    if (options.sweep) {
        const bool completed = RunSweep(texts, *options.sweep, options.decimalSeparator,
                                        std::thread::hardware_concurrency(), PrintOut);
        return completed ? kExitCompleted : kExitStopped;
    }
    return RunOnce(options, texts);
}

}  // namespace pidbatchqt
