#include "lossless_text.h"

#include <pidtext/line_breaks.h>
#include <pidtext/utf8.h>

#include <cstdint>

namespace pidui {
namespace {

constexpr char16_t kCarriedByteBase = 0xDC00;  // only bytes 0x80..0xFF are ever carried

// Characters that a text document turns into block breaks when they are set
// as its text, so they could not come back from the box as themselves.
bool BecomesBreak(char32_t c) { return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1; }

void AppendLine(QString& text, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const pidtext::Utf8Sequence s = pidtext::FirstSequence(bytes.substr(i));
        std::size_t length = s.length;
        if (length != 0 && !BecomesBreak(s.codePoint)) {
            if (s.codePoint < 0x10000) {
                text += QChar(static_cast<char16_t>(s.codePoint));
            } else {
                text += QChar(QChar::highSurrogate(s.codePoint));
                text += QChar(QChar::lowSurrogate(s.codePoint));
            }
        } else {
            length = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < length; ++k)
                text += QChar(static_cast<char16_t>(kCarriedByteBase + static_cast<std::uint8_t>(bytes[i + k])));
        }
        i += length;
    }
}

}  // namespace

QString DecodeLossless(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    bool first = true;
    pidtext::ForEachLine(bytes, [&](std::string_view line) {
        if (!first) text += u'\n';
        AppendLine(text, line);
        first = false;
    });
    return text;
}

std::string EncodeLossless(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\n' || u == 0x2028 || u == 0x2029) {
            bytes += pidtext::kLineBreak;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            pidtext::AppendUtf8(bytes, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (u >= kCarriedByteBase + 0x80 && u <= kCarriedByteBase + 0xFF) {
            bytes += static_cast<char>(u - kCarriedByteBase);
        } else {
            pidtext::AppendUtf8(bytes, u);  // a lone surrogate as U+FFFD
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
