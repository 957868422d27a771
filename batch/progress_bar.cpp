#include <pidbatch/progress_bar.h>

#include <pidtext/utf8.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace pidbatch {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);  // a run shorter than this shows no bar
constexpr auto kRedrawTime = std::chrono::milliseconds(200);
constexpr int kMinBarWidth = 5;
constexpr int kMaxBarWidth = 30;
constexpr int kGap = 2;  // columns between two parts

std::string Duration(double seconds) {
    const auto total = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

int Columns(const std::string& text) { return static_cast<int>(pidtext::CodePointCount(text)); }

std::optional<double> SecondsLeft(std::int64_t done, std::int64_t total, double elapsed) {
    if (done <= 0) return std::nullopt;
    return elapsed * static_cast<double>(total - done) / static_cast<double>(done);
}

int TerminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void WriteToTerminal(const std::string& text) {
    // Unbuffered, and a failure changes nothing the run is about.
    if (::write(STDERR_FILENO, text.data(), text.size()) < 0) return;
}

}  // namespace

std::string ProgressLine(const ProgressParts& parts, int width) {
    const double fraction = std::clamp(parts.fraction, 0.0, 1.0);
    const std::string percent = std::to_string(static_cast<int>(fraction * 100)) + '%';
    const std::string left = parts.secondsLeft ? Duration(*parts.secondsLeft) + " left" : std::string();
    int used = Columns(parts.count);
    if (used > width) return {};
    // Keeps a part of columns when it fits beside those kept so far.
    const auto keep = [&](bool wanted, int columns) {
        if (!wanted || used + kGap + columns > width) return false;
        used += kGap + columns;
        return true;
    };
    const bool caption = keep(!parts.caption.empty(), Columns(parts.caption));
    const bool time = keep(!left.empty(), Columns(left));
    const bool share = keep(true, Columns(percent));
    const int barWidth = std::min(kMaxBarWidth, width - used - kGap - 2);
    const bool bar = keep(barWidth >= kMinBarWidth, barWidth + 2);

    std::string line;
    const auto add = [&line](const std::string& part) {
        if (!line.empty()) line += std::string(kGap, ' ');
        line += part;
    };
    if (bar) {
        const int filled = static_cast<int>(fraction * barWidth);
        add('[' + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(barWidth - filled), '.') + ']');
    }
    if (share) add(percent);
    add(caption ? parts.caption + ": " + parts.count : parts.count);
    if (time) add(left);
    return line;
}

ProgressParts RunProgressParts(const std::string& caption, pidcore::Controller controller, std::int64_t done,
                               std::int64_t total, double elapsed) {
    total = std::max<std::int64_t>(total, 1);
    done = std::clamp<std::int64_t>(done, 0, total);
    const std::int64_t before = controller == pidcore::Controller::Scaled ? total : 0;
    return {static_cast<double>(done) / static_cast<double>(total), caption,
            "step " + std::to_string(std::max<std::int64_t>(done - 1, 0)) + " of " + std::to_string(total - 1),
            SecondsLeft(before + done, 2 * total, elapsed)};
}

ProgressParts CountProgressParts(std::int64_t done, std::int64_t total, const char* unit, double elapsed) {
    total = std::max<std::int64_t>(total, 1);
    done = std::clamp<std::int64_t>(done, 0, total);
    return {static_cast<double>(done) / static_cast<double>(total),
            {},
            std::to_string(done) + '/' + std::to_string(total) + ' ' + unit,
            SecondsLeft(done, total, elapsed)};
}

bool OutputOnBarTerminal() {
    struct stat out {
    }, error{};
    return ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO) && ::fstat(STDOUT_FILENO, &out) == 0 &&
           ::fstat(STDERR_FILENO, &error) == 0 && out.st_rdev == error.st_rdev;
}

ProgressBar::ProgressBar(bool wanted) : enabled_(wanted && ::isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() { Clear(); }

std::optional<double> ProgressBar::DueElapsed() {
    if (!enabled_) return std::nullopt;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kQuietTime || (showing_ && now - drawn_ < kRedrawTime)) return std::nullopt;
    drawn_ = now;
    return std::chrono::duration<double>(now - start_).count();
}

void ProgressBar::Draw(const ProgressParts& parts) {
    showing_ = true;
    // One column short of the width: a full line would wrap on some terminals.
    WriteToTerminal("\r" + ProgressLine(parts, TerminalWidth() - 1) + "\x1b[K");
}

void ProgressBar::Clear() {
    if (!showing_) return;
    showing_ = false;
    WriteToTerminal("\r\x1b[K");
}

RunProgressBar::RunProgressBar(ProgressBar& bar, std::string normalCaption, std::string scaledCaption)
    : bar_(&bar), normalCaption_(std::move(normalCaption)), scaledCaption_(std::move(scaledCaption)) {}

bool RunProgressBar::Proceed(pidcore::Controller controller, std::int64_t done, std::int64_t total) {
    bar_->Show([&](double elapsed) {
        return RunProgressParts(controller == pidcore::Controller::Normal ? normalCaption_ : scaledCaption_, controller,
                                done, total, elapsed);
    });
    return true;
}

}  // namespace pidbatch
