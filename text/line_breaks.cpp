#include <pidtext/line_breaks.h>

namespace pidtext {

std::string NormaliseLineBreaks(std::string_view bytes)
{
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

std::size_t NormalisedLength(std::string_view bytes)
{
    std::size_t length = 0;
    ForEachLine(bytes, [&](std::string_view line) { length += line.size() + kLineBreak.size(); });
    return length - kLineBreak.size();
}

}  // namespace pidtext
