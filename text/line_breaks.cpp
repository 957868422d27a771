#include <pidtext/line_breaks.h>

#include <cstddef>

namespace pidtext {

std::string NormaliseLineBreaks(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    // Copies the runs between breaks whole: appending byte by byte made
    // loading a full box many times slower than reading it.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        text.append(bytes.substr(runStart, i - runStart));
        text += "\r\n";
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        runStart = i + 1;
    }
    text.append(bytes.substr(runStart));
    return text;
}

std::size_t NormalisedLength(std::string_view bytes)
{
    std::size_t length = bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        else if (bytes[i] == '\r' || bytes[i] == '\n')
            ++length;
    }
    return length;
}

}  // namespace pidtext
