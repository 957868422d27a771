// Control characters shown escaped, everything else as it is.
#include <pidtext/control_characters.h>

#include <gtest/gtest.h>

#include <string>

namespace pidtext {
namespace {

struct EscapeCase {
    std::string text;
    std::string shown;
};

TEST(ControlCharacters, EscapedAndNothingElse) {
    const EscapeCase cases[] = {
        {"'1.5' is not a valid floating point value", "'1.5' is not a valid floating point value"},
        {"'\x1b]0;owned\x07\x1b[2J'", "'\\x1B]0;owned\\x07\\x1B[2J'"},
        {std::string("a\0b\tc\r\nd\x7f", 9), "a\\x00b\\x09c\\x0D\\x0Ad\\x7F"},
        {"\xc2\x9b"
         "2J \xc2\x80",
         "\\u009B2J \\u0080"},
        // The bidirectional formatting characters, each at its range's ends:
        // "txt.exe" reversed by U+202E would read "exe.txt".
        {"memo\xe2\x80\xae"
         "exe.txt",
         "memo\\u202Eexe.txt"},
        {"\xd8\x9c \xe2\x80\x8e \xe2\x80\x8f \xe2\x80\xaa \xe2\x81\xa6 \xe2\x81\xa9",
         "\\u061C \\u200E \\u200F \\u202A \\u2066 \\u2069"},
        // Printable characters beyond ASCII, backslashes and the bytes of
        // other sequences stay: the neighbours of the bidirectional ranges
        // (U+061B, U+200D, U+2029, U+202F, U+2065, U+206A) too, and bytes
        // that are no valid UTF-8.
        {"\xc2\xa0 \xc3\xa9 \xd0\xa8 C:\\x1B \xe2\x80\xa8", "\xc2\xa0 \xc3\xa9 \xd0\xa8 C:\\x1B \xe2\x80\xa8"},
        {"\xd8\x9b \xe2\x80\x8d \xe2\x80\xa9 \xe2\x80\xaf \xe2\x81\xa5 \xe2\x81\xaa",
         "\xd8\x9b \xe2\x80\x8d \xe2\x80\xa9 \xe2\x80\xaf \xe2\x81\xa5 \xe2\x81\xaa"},
        {"\xc2", "\xc2"},
        {"\xe2\x80 \xff\xe2\x80\xae", "\xe2\x80 \xff\\u202E"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(EscapedControls(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace pidtext
