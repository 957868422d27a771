// A one-line progress bar on standard error, for a person watching a long
// run at a terminal; scripts and logs never see it.
#pragma once

#include <pidcore/pidcore.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace pidbatch {

// The bar's line for done of total units after elapsed seconds, at most
// width characters: "[#####.....]  50%  500/1000 steps  0:07 left". The time
// left is estimated from the pace so far; none is shown before a unit is done.
std::string ProgressLine(std::int64_t done, std::int64_t total, double elapsed, const char* unit, int width);

class ProgressBar final : public pidcore::RunProgress {
public:
    // Draws only when wanted and standard error is a terminal, and only once
    // the work has taken a second: a short run prints nothing at all.
    explicit ProgressBar(bool wanted, const char* unit = "steps");
    ~ProgressBar() override;
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(std::int64_t done, std::int64_t total);
    // Takes the bar off the screen until the next Show, so that other text
    // can take its line.
    void Clear();

    // The steps of both controller runs, one after the other, as one bar.
    bool Proceed(pidcore::Controller controller, std::int64_t done, std::int64_t total) override {
        Show(controller == pidcore::Controller::Scaled ? total + done : done, 2 * total);
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    const char* unit_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_{};  // when the bar was last drawn
    bool showing_ = false;
};

}  // namespace pidbatch
