// Line breaks: a CR LF, a lone CR and a lone LF each end a line, in a parameter
// file, a value box's text and the lines a run reads alike; a text written out
// breaks its lines with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pidtext {

// The break every text the program writes uses.
inline constexpr std::string_view kLineBreak = "\r\n";

// The length of the line break that starts at text[i]: 2 for CR LF, 1 for a
// lone CR or a lone LF, 0 where no break starts. Char is char for bytes or
// char16_t for UTF-16 text.
template <class Char>
constexpr std::size_t BreakLength(std::basic_string_view<Char> text, std::size_t i) {
    if (text[i] == Char('\r')) return i + 1 < text.size() && text[i + 1] == Char('\n') ? 2 : 1;
    return text[i] == Char('\n') ? 1 : 0;
}

// Hands each line of text to visit, in order, without its break: one more
// line than there are breaks, so an empty text is one empty line and a text
// ending in a break ends with an empty line.
template <class Char, class Visit>
void ForEachLine(std::basic_string_view<Char> text, Visit&& visit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t length = BreakLength(text, i);
        if (length == 0) continue;
        visit(text.substr(start, i - start));
        i += length - 1;
        start = i + 1;
    }
    visit(text.substr(start));
}

// Every break made CR LF (so LF CR gives two); all other bytes pass through
// unchanged.
std::string NormaliseLineBreaks(std::string_view bytes);

// The length NormaliseLineBreaks(bytes) would have, without building it.
std::size_t NormalisedLength(std::string_view bytes);

}  // namespace pidtext
