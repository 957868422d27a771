#include <pidcore/pidcore.h>

namespace pidcore {

TextLines::TextLines(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines_.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    lines_.emplace_back(text.substr(start));
}

std::string TextLines::Line(std::size_t k) const {
    return k < lines_.size() ? lines_[k] : std::string();
}

}  // namespace pidcore
