// UTF-8: what a sequence decodes to, what a code point encodes to, and U+FFFD
// for what UTF-8 cannot say.
#include <pidtext/utf8.h>

#include <gtest/gtest.h>

#include <string>

namespace pidtext {
namespace {

TEST(Utf8, FirstSequenceOfEachLengthAndEachFault) {
    const struct {
        std::string bytes;
        std::size_t length;
        char32_t codePoint;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xD0\x9F!", 2, U'П'},
        {"\xD9\xAB", 2, U'\u066B'},
        {"\xEF\xBF\xBD", 3, U'\uFFFD'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\x80", 0, 0},              // a continuation byte
        {"\xC1\xBF", 0, 0},          // overlong
        {"\xE0\x9F\xBF", 0, 0},      // overlong
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\xE2\x82", 0, 0},          // cut short
        {"\xC3(", 0, 0},             // not continued
        {"\xFF", 0, 0},
    };
    for (const auto& c : cases) {
        const Utf8Sequence s = FirstSequence(c.bytes);
        EXPECT_EQ(s.length, c.length) << c.bytes;
        if (s.length != 0) {
            EXPECT_EQ(s.codePoint, c.codePoint) << c.bytes;
        }
    }
}

TEST(Utf8, EncodesEveryScalarValueAndReplacesTheRest) {
    EXPECT_EQ(EncodeUtf8(U'.'), ".");
    EXPECT_EQ(EncodeUtf8(U'·'), "\xC2\xB7");
    EXPECT_EQ(EncodeUtf8(U'\u066B'), "\xD9\xAB");
    EXPECT_EQ(EncodeUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
    EXPECT_EQ(EncodeUtf8(char32_t{0xD800}), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(char32_t{0xDFFF}), "\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(char32_t{0x110000}), "\xEF\xBF\xBD");
    // Every scalar value decodes back to itself.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!IsScalarValue(c)) continue;
        const std::string bytes = EncodeUtf8(c);
        const Utf8Sequence s = FirstSequence(bytes);
        ASSERT_EQ(s.length, bytes.size()) << std::hex << unsigned(c);
        ASSERT_EQ(s.codePoint, c) << std::hex << unsigned(c);
    }
}

TEST(Utf8, CodePointsCountInvalidBytesOneEach) {
    EXPECT_EQ(CodePointCount(""), 0u);
    EXPECT_EQ(CodePointCount("Нормальный ПИДР"), 15u);
    EXPECT_EQ(CodePointCount("a\xE2\x82"
                             "b"),
              4u);
}

}  // namespace
}  // namespace pidtext
