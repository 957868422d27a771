#include <pidcore/pidcore.h>

#include <pidtext/line_breaks.h>

namespace pidcore {

TextLines::TextLines(std::string_view text) {
    pidtext::ForEachLine(text, [this](std::string_view line) { lines_.emplace_back(line); });
}

std::string TextLines::Line(std::size_t k) const { return k < lines_.size() ? lines_[k] : std::string(); }

}  // namespace pidcore
