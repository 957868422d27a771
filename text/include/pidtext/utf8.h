// UTF-8, the encoding of every text the program reads, writes and parses.
// Where a text holds what UTF-8 cannot say (a surrogate or a value beyond
// U+10FFFF to encode, a byte that starts no valid sequence to decode), U+FFFD
// stands for it, once per code point or byte (so decoding agrees with Qt's).
// The value boxes alone carry such bytes through unchanged (see the window's
// lossless text), so that a parameter file loads back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pidtext {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether UTF-8 can carry the code point: not a surrogate, not beyond U+10FFFF.
constexpr bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

struct Utf8Sequence {
    std::size_t length;  // 0: the first byte starts no valid sequence
    char32_t codePoint;
};

// The valid sequence at the start of bytes (not empty). Overlong forms,
// surrogates and values beyond U+10FFFF are not valid. Inline: the value
// boxes decode every character of their text with it.
inline Utf8Sequence FirstSequence(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t b0 = byte(0);
    std::size_t length;
    char32_t min;
    char32_t value;
    if (b0 < 0x80) {
        return {1, b0};
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, value = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, value = b0 & 0x07;
    } else {
        return {0, 0};
    }
    if (bytes.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < min || !IsScalarValue(value)) return {0, 0};
    return {length, value};
}

// Appends the bytes of c; U+FFFD's for a code point UTF-8 cannot carry.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalarValue(c)) c = kReplacementCharacter;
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

std::string EncodeUtf8(char32_t c);

// bytes with each byte that is not part of a valid sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// The code points of bytes as ValidUtf8 reads them.
std::size_t CodePointCount(std::string_view bytes);

}  // namespace pidtext
