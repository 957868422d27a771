// Step-response figures of the two controllers against the setpoint: whole-run
// error integrals and, for each setpoint level, overshoot, rise, settling and
// final error (and, when asked, peak, undershoot and settling min and max);
// and their text forms (a table, JSON, a sweep's CSV row).
//
// Error e_i = setpoint_i - output_i; one step is one time unit.
#pragma once

#include <pidcore/pidcore.h>
#include <pidcore/step_values.h>
#include <pidseries/series_values.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pidanalysis {

using pidcore::StepValues;

// What a level's rise and settling are measured against, and whether the
// further figures are reported. The lines and the band are those percentages
// of the change, each taken as percent / 100 in extended precision: the
// defaults give 0.1, 0.9 and 0.02 as the nearest extended values.
struct MetricsSettings {
    long double settlingBandPercent = 2;  // +-P % of |change| around the level, 0 < P < 100
    long double riseLowPercent = 10;      // the rise from the A % line ...
    long double riseHighPercent = 90;     // ... to the B % line, 0 <= A < B <= 100
    // Each level's peak, undershoot and settling min and max too.
    bool extended = false;

    // Whether the band and the lines are the defaults.
    bool DefaultLimits() const;

    friend bool operator==(const MetricsSettings&, const MetricsSettings&) = default;
};

// A percentage as the settings' texts give it: a real as a value box writes
// one, with separator or a full stop. Nothing for any other text or a value
// outside the setting's range. The caller names the setting in its message
// (pidtext::kNotABand, kNotRiseLimits).
std::optional<long double> ReadSettlingBand(std::string_view text, char32_t separator);
// "A:B".
std::optional<std::pair<long double, long double>> ReadRiseLimits(std::string_view text, char32_t separator);

// The output furthest in the direction of a level's change, and its first
// step.
struct PeakOutput {
    double value = 0;
    std::int64_t step = 0;

    friend bool operator==(const PeakOutput&, const PeakOutput&) = default;
};

// How one controller's output answered one setpoint level. The figures
// relative to the change (overshoot, rise, settling) are empty when the change
// is zero, or not finite even in extended precision (an infinite or NaN
// setpoint): there is no direction or band to measure against.
struct LevelResponse {
    // How far the output went beyond the level in the direction of the change,
    // in percent of |change|; 0 when never beyond.
    std::optional<double> overshootPercent;
    // Steps from the first output at or beyond 10 % of the change (from the
    // level's start value) to the first at or beyond 90 %; empty when 90 % is
    // not reached within the level.
    std::optional<std::int64_t> riseSteps;
    // Steps from the level's first step until the output stays within
    // +-2 % of |change| around the level up to its last step; empty when the
    // output is outside the band at the last step.
    std::optional<std::int64_t> settlingSteps;
    double finalError = 0;  // error at the level's last step

    // With MetricsSettings::extended only, otherwise empty; and, like the
    // overshoot, empty for a change that gives no direction.
    std::optional<PeakOutput> peak;
    // How far the output went past the level's start value against the
    // direction of the change, in percent of |change|; 0 when never.
    std::optional<double> undershootPercent;
    // The least and the greatest output from the step the rise ended (the
    // first at or beyond the upper line) to the level's last step; empty
    // also when the rise did not end within the level.
    std::optional<double> settlingMin, settlingMax;

    friend bool operator==(const LevelResponse&, const LevelResponse&) = default;
};

// A maximal stretch of at least two consecutive steps with the same setpoint.
struct LevelMetrics {
    std::int64_t firstStep = 0;
    std::int64_t length = 0;
    double value = 0;
    // value minus the setpoint of the step before. A level starting at step 0
    // has no setpoint before it: its change is taken from the normal
    // controller's output at step 0 (both outputs start at 0), so that the
    // first level measures the response from where the loop starts.
    double change = 0;
    LevelResponse normal, scaled;

    friend bool operator==(const LevelMetrics&, const LevelMetrics&) = default;
};

struct LargestError {
    double absError = 0;
    std::int64_t step = 0;  // the first step with this |error|

    friend bool operator==(const LargestError&, const LargestError&) = default;
};

// One controller over the whole run. Sums are kept in extended precision and
// rounded to double at the end; one that exceeds the double range reads as
// infinity. A NaN error makes the sums NaN and is the largest error from the
// first step it occurs.
struct ControllerMetrics {
    double iae = 0;                            // sum of |e_i|
    double ise = 0;                            // sum of e_i^2
    double itae = 0;                           // sum of i * |e_i|
    std::optional<LargestError> largestError;  // empty for a run of no steps

    friend bool operator==(const ControllerMetrics&, const ControllerMetrics&) = default;
};

struct RunMetrics {
    std::int64_t steps = 0;
    std::vector<LevelMetrics> levels;    // in step order, at most the accumulator's limit
    std::int64_t levelsNotReported = 0;  // levels past that limit, only counted
    ControllerMetrics normal, scaled;
    // False for the figures of the normal controller alone: scaled, and each
    // level's scaled, are then left as they are made.
    bool withScaled = true;
    MetricsSettings settings;  // those the figures were measured with

    // Plain comparison of the numbers: a NaN anywhere makes two results differ.
    friend bool operator==(const RunMetrics&, const RunMetrics&) = default;
};

// Online: fed one step at a time, in step order, so a run of 10^9 steps needs
// no arrays. No allocation per step: the level list grows only when a level
// ends. The object holds a few KiB of pending steps; a local one is fine.
// For one thread at a time (a sweep's workers have one each).
class MetricsAccumulator {
public:
    static constexpr std::size_t kReportedLevels = 1000;

    // Which controllers' figures it makes: both, or the normal one alone
    // (whose steps then need no scaled output).
    enum class Controllers { Both, NormalAlone };

    // reportedLevels bounds the level list so that a pathological schedule
    // cannot blow up memory or output; levels past it are only counted.
    explicit MetricsAccumulator(std::size_t reportedLevels = kReportedLevels);
    explicit MetricsAccumulator(const MetricsSettings& settings, Controllers controllers = Controllers::Both,
                                std::size_t reportedLevels = kReportedLevels);

    // The next step, present in all three series (the scaled output is not
    // read for the normal controller alone).
    void Add(const StepValues& step);
    // The next steps: whole slices are taken from the columns where they
    // lie, without a copy. For the normal controller alone, steps.scaled
    // may be null.
    void Add(const pidcore::StepColumns& steps);

    // The metrics of the steps so far; may be called at any time.
    RunMetrics Result() const;

    const MetricsSettings& Settings() const { return settings_; }

private:
    // Steps are taken a slice at a time: the extended sums and the level
    // tracking each stay in registers over a slice instead of going through
    // memory every step.
    static constexpr std::size_t kSliceSteps = 256;

    // One controller's errors.
    struct ErrorSums {
        long double iae = 0, ise = 0, itae = 0;
        // Compared as the double |setpoint - output|, the form it is reported in.
        double largest = -1;  // below any |e|: step 0 always counts
        std::int64_t largestStep = -1;
    };
    // The settings as the thresholds use them: fractions of the change.
    struct Fractions {
        long double riseLow, riseHigh, band;
        bool extended;
        bool withScaled;
    };
    // One controller over the current stretch of equal setpoints.
    struct Tracking {
        double peak;  // largest output times the change's sign
        std::int64_t reachedLow, reachedHigh;
        std::int64_t lastOutside;  // last step outside the settling band
        double lastOutput;
        // Extended figures only.
        std::int64_t peakStep;
        double trough;                    // smallest output times the change's sign
        double settlingMin, settlingMax;  // from reachedHigh on
    };
    // The current stretch of equal setpoints, a level once it has two steps. The
    // thresholds are worked out in extended precision and rounded outwards to
    // doubles, so that comparing a double output with them gives the same
    // answer as comparing with the extended value.
    struct Stretch {
        double value;
        std::int64_t first;
        double start;        // the setpoint before, or the normal output at step 0
        long double change;  // for the thresholds; reported as value - start
        bool relative;       // the change is finite and not zero
        double sign;         // the change's direction, +1 or -1
        double atLow;        // (start + the lower line's fraction of the change) times the sign
        double atHigh;       // (start + the upper line's fraction of the change) times the sign
        double low, high;    // the settling band, +-its fraction of |change| around the level
        Tracking normal, scaled;
    };
    struct LevelList {
        std::vector<LevelMetrics> levels;
        std::int64_t notReported = 0;
    };
    struct Slice {
        std::int64_t first;  // step index of the first step
        const double *setpoint, *normal, *scaled;
        std::size_t count;
    };

    // Defined in error_sums.cpp.
    static void SumErrors(ErrorSums& sums, std::int64_t first, const double* setpoint, const double* output,
                          std::size_t count);
    static ControllerMetrics WholeRun(const ErrorSums& sums);
    // Defined in level_tracking.cpp.
    static Stretch NewStretch(std::int64_t first, double value, double start, const Fractions& fractions);
    static void TrackLevels(Stretch& stretch, LevelList& list, std::size_t reportedLevels, const Fractions& fractions,
                            const Slice& slice);
    static void CloseStretch(const Stretch& stretch, std::int64_t end, LevelList& list, std::size_t reportedLevels,
                             const Fractions& fractions);

    Slice Pending() const;
    void Take(const Slice& slice);
    void TakePending();

    MetricsSettings settings_;
    Fractions fractions_;
    std::size_t reportedLevels_;
    std::int64_t steps_ = 0;
    std::size_t pending_ = 0;  // steps added but not yet taken in
    std::array<double, kSliceSteps> pendingSetpoint_{}, pendingNormal_{}, pendingScaled_{};
    ErrorSums normalSums_, scaledSums_;
    Stretch stretch_;
    LevelList levels_;
};

// Inline: called once per step of runs of up to 10^9 steps.
inline void MetricsAccumulator::Add(const StepValues& step) {
    pendingSetpoint_[pending_] = step.setpoint;
    pendingNormal_[pending_] = step.normal;
    pendingScaled_[pending_] = step.scaled;
    ++steps_;
    if (++pending_ == kSliceSteps) [[unlikely]]
        TakePending();
}

// Whether the figures of a run are the normal controller's alone: it stopped
// before the scaled run drew a point (in Series2 or Series3), so that no step
// has a setpoint drawn.
bool NormalAlone(bool stopped, std::size_t scaledPoints, std::size_t setpointPoints);

// The normal controller's figures alone over every step its series holds,
// each against the setpoint that memo5's schedule gives it, the value the
// scaled run would have drawn (pidcore::ScheduleSetpoints). memo5 as the run
// read it, with its separator; read only when the series has a step (it then
// converted). progress, when given, is told every 65536 steps and at the end.
RunMetrics NormalMetrics(const pidseries::SeriesValues& normal, const pidcore::MemoLines& memo5, char32_t separator,
                         const MetricsSettings& settings, const pidseries::StepProgress& progress = {});

// The figures of a run from its three series as it left them: the normal
// controller's alone when NormalAlone (see NormalMetrics), otherwise both
// over the steps all three series reached.
RunMetrics SeriesMetrics(const pidseries::SeriesValues& normal, const pidseries::SeriesValues& scaled,
                         const pidseries::SeriesValues& setpoint, bool stopped, const pidcore::MemoLines& memo5,
                         char32_t separator, const MetricsSettings& settings,
                         const pidseries::StepProgress& progress = {});

// Where a run stopped: the run the error stopped (the one last begun, see
// pidcore::RunStage) and the error's message (UTF-8).
struct RunStop {
    pidcore::Controller controller = pidcore::Controller::Normal;
    std::string message;
};

// The step a stopped run is headed with: the first step the stopped run did
// not reach. For the normal run, the steps its figures cover; for the scaled
// run, the steps all three series reached: those the figures cover, or 0
// when they are the normal controller's alone (the scaled run drew nothing).
std::int64_t StopStep(const RunMetrics& metrics, const RunStop& stop);

// The three text forms write each figure alike: a number, "inf", "-inf" or
// "nan" for one beyond the double range or not a number, "never" for a rise,
// settling or settling min and max not reached within its level, and the
// form's empty value for an undefined figure ("-", null, an empty field);
// never "-0". The figures of the normal controller alone leave the scaled
// controller out (the table's column; null in JSON).
//
// Human-readable text, UTF-8, ends with '\n'. Numbers with six significant
// digits. The whole-run figures are headed "Whole run: N steps"; for a run that
// stopped, stop says where and why, and they are headed "<controller's
// caption> stopped at step S: <message>" (S from StopStep) and "Steps 0 to
// N-1", N being metrics.steps. Rise and settling rows name limits other than
// the defaults; the extended figures follow each level's final error.
std::string MetricsTable(const RunMetrics& metrics, const std::optional<RunStop>& stop = std::nullopt);

// One JSON object on one line, ends with '\n'. Numbers in their shortest form
// that reads back to the same double. "stopped" is null for a run that
// completed; for one that stopped, {"controller": "normal" or "scaled",
// "step": S, "message": ...}. "settings" follows it where the figures are not
// those of the defaults (other limits, or the extended figures):
// {"settling_band_percent", "rise_limits_percent": [A, B]}; each level's
// figures then end with "peak", "peak_step", "undershoot_percent",
// "settling_min" and "settling_max" when extended, every key always there.
std::string MetricsJson(const RunMetrics& metrics, const std::optional<RunStop>& stop = std::nullopt);

// A sweep's table, one CSV row per run of a grid of swept parameter lines:
// the run's values, one column per line ("value" when one line is swept, else
// each named after its line), the whole-run figures of both controllers,
// optionally the figures of one level, and last the error that stopped that
// run. Figures as the table writes them, except that an undefined one is an
// empty field, and so are all of the level's when the run has no such level.
// Texts are quoted when they need to be.
struct SweepLayout {
    std::vector<std::string> valueColumns{"value"};
    std::optional<std::size_t> level;  // from 1, as the table numbers them
    // The level's extended figures too: each controller's peak, peak step,
    // undershoot and settling min and max after its final error.
    bool extended = false;
};
std::string SweepHeader(const SweepLayout& layout = {});
// The fields a row starts with: its values, each quoted when it needs to be,
// separated by commas (the header's value columns likewise).
std::string SweepValueFields(const std::vector<std::string>& values);
// The row of a run that completed: its figures, no error.
std::string SweepRow(const SweepLayout& layout, const std::vector<std::string>& values, const RunMetrics& metrics);
// The row of a run that stopped: every figure empty, then the message.
std::string SweepErrorRow(const SweepLayout& layout, const std::vector<std::string>& values, std::string_view message);
// A sweep of one line without a level.
inline std::string SweepRow(std::string_view value, const RunMetrics& metrics) {
    return SweepRow({}, {std::string(value)}, metrics);
}
inline std::string SweepErrorRow(std::string_view value, std::string_view message) {
    return SweepErrorRow({}, {std::string(value)}, message);
}

}  // namespace pidanalysis
