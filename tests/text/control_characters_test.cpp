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
        {"\xc2\x9b" "2J \xc2\x80", "\\u009B2J \\u0080"},
        // Printable characters beyond ASCII, backslashes and the bytes of
        // other sequences stay.
        {"\xc2\xa0 \xc3\xa9 \xd0\xa8 C:\\x1B \xe2\x80\xa8", "\xc2\xa0 \xc3\xa9 \xd0\xa8 C:\\x1B \xe2\x80\xa8"},
        {"\xc2", "\xc2"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(EscapedControls(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace pidtext
