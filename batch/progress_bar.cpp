#include <pidbatch/progress_bar.h>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace pidbatch {
namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);     // a run shorter than this shows no bar
constexpr auto kRedrawTime = std::chrono::milliseconds(200);
constexpr int kMaxBarWidth = 30;

std::string Duration(double seconds) {
    const auto total = static_cast<long long>(seconds + 0.5);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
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

std::string ProgressLine(std::int64_t done, std::int64_t total, double elapsed, const char* unit, int width) {
    total = std::max<std::int64_t>(total, 1);
    done = std::clamp<std::int64_t>(done, 0, total);
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    char figures[96];
    std::snprintf(figures, sizeof figures, " %3d%%  %lld/%lld %s", static_cast<int>(fraction * 100),
                  static_cast<long long>(done), static_cast<long long>(total), unit);
    std::string tail = figures;
    if (done > 0) tail += "  " + Duration(elapsed * static_cast<double>(total - done) / static_cast<double>(done)) + " left";
    const int barWidth = std::min(kMaxBarWidth, width - static_cast<int>(tail.size()) - 2);
    if (barWidth < 5) return tail.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    const int filled = static_cast<int>(fraction * barWidth);
    return '[' + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '.') + ']' + tail;
}

ProgressBar::ProgressBar(bool wanted, const char* unit) : enabled_(wanted && ::isatty(STDERR_FILENO)), unit_(unit) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Show(std::int64_t done, std::int64_t total) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kQuietTime || (showing_ && now - drawn_ < kRedrawTime)) return;
    drawn_ = now;
    showing_ = true;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // One column short of the width: a full line would wrap on some terminals.
    WriteToTerminal("\r" + ProgressLine(done, total, elapsed, unit_, TerminalWidth() - 1) + "\x1b[K");
}

void ProgressBar::Clear() {
    if (!showing_) return;
    showing_ = false;
    WriteToTerminal("\r\x1b[K");
}

}  // namespace pidbatch
