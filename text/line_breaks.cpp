#include <pidtext/line_breaks.h>

namespace pidtext {

std::string NormaliseLineBreaks(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    // Lines are copied whole: appending byte by byte made loading a full box
    // many times slower than reading it.
    bool first = true;
    ForEachLine(bytes, [&](std::string_view line) {
        if (!first) text += kLineBreak;
        text += line;
        first = false;
    });
    return text;
}

std::size_t NormalisedLength(std::string_view bytes) {
    // Counted byte by byte: a lone CR or LF grows by one, CR LF stays.
    std::size_t length = bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t breakLength = BreakLength(bytes, i);
        length += breakLength == 1;
        i += breakLength == 2;
    }
    return length;
}

}  // namespace pidtext
