#include <pidtext/control_characters.h>

#include <pidtext/utf8.h>

#include <cstdint>

namespace pidtext {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The code points beyond ASCII that are shown escaped.
constexpr bool IsHidden(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string EscapedControls(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<std::uint8_t>(text.front());
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
            text.remove_prefix(1);
            continue;
        }
        const Utf8Sequence s = FirstSequence(text);
        const std::size_t length = s.length == 0 ? 1 : s.length;
        if (s.length > 1 && IsHidden(s.codePoint)) {
            shown += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(s.codePoint >> shift) & 0xF];
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown;
}

}  // namespace pidtext
