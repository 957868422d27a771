// Bytes of a parameter file <-> text of a value box, without loss: valid UTF-8
// is shown as its characters, and every byte that is not part of a valid
// sequence is carried as a lone low surrogate (U+DC80 + byte - 0x80), which no
// valid UTF-8 can produce, and written back as that byte.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace pidui {

// CR LF, a lone CR and a lone LF each become '\n' (a line break of the box).
// Sequences of characters that a text document would turn into line breaks of
// its own (U+2028, U+2029, U+FDD0, U+FDD1) are carried byte by byte like
// invalid ones, so that they come back unchanged.
QString DecodeLossless(std::string_view bytes);

// The inverse: '\n', U+2028 (line separator) and U+2029 (paragraph separator)
// become CR LF; a carried byte becomes that byte; any other lone surrogate
// becomes U+FFFD; everything else is UTF-8.
std::string EncodeLossless(QStringView text);

// Where line k (from 0) of the bytes EncodeLossless gives, as the core reads
// their lines, lies in text: the positions of its first character and of the
// break after it (or the end). Where the text has fewer lines, both are the
// end of the text.
std::pair<qsizetype, qsizetype> LineSpan(QStringView text, std::size_t k);

}  // namespace pidui
