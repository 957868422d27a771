// A one-line progress bar on standard error, for a person watching a long
// run at a terminal; scripts and logs never see it.
#pragma once

#include <pidcore/pidcore.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pidbatch {

// What the bar's line tells.
struct ProgressParts {
    double fraction = 0;                // done, 0 to 1: the bar and its percentage
    std::string caption;                // whose work it is ("Нормальный ПИДР"); may be empty
    std::string count;                  // how far it is ("step 5 of 100", "12/24 runs")
    std::optional<double> secondsLeft;  // of all the work; none before any is done
};

// The bar's line of parts, at most width columns (a code point each):
// "[#####.....]  50%  Нормальный ПИДР: step 5 of 100  0:07 left". Parts are
// left out whole, never cut: each is kept, in the order count, caption, time
// left, percentage, bar (5 to 30 marks wide), when it fits beside those kept
// before it. Empty when not even the count fits.
std::string ProgressLine(const ProgressParts& parts, int width);

// A command's progress as the window's progress dialog shows it: the caption
// of the controller run going on and its step of Limit (done of total =
// Limit + 1 steps end at step done - 1), the bar filled for that run; the
// time left of both runs, from the pace so far after elapsed seconds.
ProgressParts RunProgressParts(const std::string& caption, pidcore::Controller controller, std::int64_t done,
                               std::int64_t total, double elapsed);

// done of total units: "12/24 runs".
ProgressParts CountProgressParts(std::int64_t done, std::int64_t total, const char* unit, double elapsed);

// Whether standard output is the terminal that standard error is: text
// written there while the bar is shown lands on the bar's line.
bool OutputOnBarTerminal();

// The bar itself. Used by one thread at a time.
class ProgressBar {
public:
    // Draws only when wanted and standard error is a terminal, and only once
    // the work has taken a second: a short run prints nothing at all.
    explicit ProgressBar(bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Draws parts(elapsed seconds) fitted to the terminal's width as it is
    // now, when a redraw is due (at most five a second); parts is called only
    // then.
    template <class MakeParts>
    void Show(MakeParts&& parts) {
        if (const std::optional<double> elapsed = DueElapsed()) Draw(parts(*elapsed));
    }
    // Takes the bar off the screen until the next Show, so that other text
    // can take its line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    std::optional<double> DueElapsed();
    void Draw(const ProgressParts& parts);

    bool enabled_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};  // when the bar was last drawn
    bool showing_ = false;
};

// A command's progress (RunProgressParts) on a bar, which must outlive it.
class RunProgressBar final : public pidcore::RunProgress {
public:
    RunProgressBar(ProgressBar& bar, std::string normalCaption, std::string scaledCaption);

    bool Proceed(pidcore::Controller controller, std::int64_t done, std::int64_t total) override;

private:
    ProgressBar* bar_;
    std::string normalCaption_;
    std::string scaledCaption_;
};

}  // namespace pidbatch
