#include "lossless_text.h"

#include <cstdint>

namespace pidui {
namespace {

constexpr char16_t kCarriedByteBase = 0xDC00;  // only bytes 0x80..0xFF are ever carried

// Characters that a text document turns into block breaks when they are set
// as its text, so they could not come back from the box as themselves.
bool BecomesBreak(char32_t c) {
    return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// Length and value of the valid UTF-8 sequence at the start of s, or 0 when
// it is not one (overlong forms, surrogates and values above U+10FFFF are
// invalid).
std::size_t ValidSequence(std::string_view s, char32_t& value) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t b0 = byte(0);
    std::size_t length;
    char32_t min;
    if (b0 < 0x80) {
        value = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, value = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, value = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

QString DecodeLossless(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            text += u'\n';
            i += crlf ? 2 : 1;
            continue;
        }
        char32_t c = 0;
        std::size_t length = ValidSequence(bytes.substr(i), c);
        if (length != 0 && !BecomesBreak(c)) {
            if (c < 0x10000) {
                text += QChar(static_cast<char16_t>(c));
            } else {
                text += QChar(QChar::highSurrogate(c));
                text += QChar(QChar::lowSurrogate(c));
            }
        } else {
            length = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < length; ++k)
                text += QChar(static_cast<char16_t>(kCarriedByteBase + static_cast<std::uint8_t>(bytes[i + k])));
        }
        i += length;
    }
    return text;
}

std::string EncodeLossless(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\n' || u == 0x2028 || u == 0x2029) {
            bytes += "\r\n";
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (u >= kCarriedByteBase + 0x80 && u <= kCarriedByteBase + 0xFF) {
            bytes += static_cast<char>(u - kCarriedByteBase);
        } else if (QChar::isSurrogate(u)) {
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, u);
        }
    }
    return bytes;
}

std::pair<qsizetype, qsizetype> LineSpan(QStringView text, std::size_t k) {
    // Each of these characters is one break in the bytes: '\n', U+2028 and
    // U+2029 become CR LF, and a CR kept in the text is a lone CR, which
    // ends a line as well.
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); };
    qsizetype start = 0;
    for (std::size_t line = 0; line < k; ++line) {
        while (start < text.size() && !isBreak(text[start])) ++start;
        if (start == text.size()) return {start, start};
        ++start;
    }
    qsizetype end = start;
    while (end < text.size() && !isBreak(text[end])) ++end;
    return {start, end};
}

}  // namespace pidui
