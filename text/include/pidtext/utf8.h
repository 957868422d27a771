// UTF-8, the encoding of every text the program reads, writes and parses.
#pragma once

#include <string>

namespace pidtext {

// UTF-8 bytes of a code point; empty for one that UTF-8 cannot carry (a
// surrogate or a value beyond U+10FFFF).
std::string EncodeUtf8(char32_t cp);

}  // namespace pidtext
