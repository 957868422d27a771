#include <pidtext/line_breaks.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pidtext {
namespace {

struct BreakCase {
    const char* name;
    std::string bytes;
    std::string text;
};

class NormaliseLineBreaksTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(NormaliseLineBreaksTest, GivesCrLfForEveryBreak) {
    EXPECT_EQ(NormaliseLineBreaks(GetParam().bytes), GetParam().text);
}

TEST_P(NormaliseLineBreaksTest, NormalisedLengthCountsWithoutBuilding) {
    EXPECT_EQ(NormalisedLength(GetParam().bytes), GetParam().text.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, NormaliseLineBreaksTest,
                         ::testing::Values(BreakCase{"Empty", "", ""},
                                           BreakCase{"CrLfStays", "1\r\n2\r\n", "1\r\n2\r\n"},
                                           BreakCase{"LoneLf", "1\n2\n", "1\r\n2\r\n"},
                                           BreakCase{"LoneCr", "1\r2\r", "1\r\n2\r\n"},
                                           BreakCase{"LfCrIsTwoBreaks", "1\n\r2", "1\r\n\r\n2"},
                                           BreakCase{"CrCrLf", "1\r\r\n2", "1\r\n\r\n2"},
                                           BreakCase{"OnlyBreaks", "\n\r\n\r", "\r\n\r\n\r\n"},
                                           BreakCase{"OtherBytesUntouched", std::string("\xEF\xBB\xBF\xE9\t\x7F", 6),
                                                     std::string("\xEF\xBB\xBF\xE9\t\x7F", 6)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same breaks end the lines of a value box's UTF-16 text.
TEST(ForEachLine, SplitsUtf16TextAsItSplitsBytes) {
    std::vector<std::u16string> lines;
    ForEachLine(std::u16string_view(u"a\r\nб\rc\n\r\n"), [&](std::u16string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"б", u"c", u"", u""}));
}

}  // namespace
}  // namespace pidtext
