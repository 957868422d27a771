// A box's text with one line set, as --set and --sweep change it.
#include <pidbatch/box_texts.h>

#include <gtest/gtest.h>

namespace pidbatch {
namespace {

struct TLineCase {
    const char* name;
    std::string text;
    std::size_t line;
    std::string value;
    std::string expected;
};

void PrintTo(const TLineCase& c, std::ostream* os) { *os << c.name; }

class WithLineTest : public ::testing::TestWithParam<TLineCase> {};

TEST_P(WithLineTest, ReplacesThatLineOnly) {
    const TLineCase& c = GetParam();
    EXPECT_EQ(WithLine(c.text, c.line, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithLineTest,
    ::testing::Values(TLineCase{"First", "1\r\n2\r\n3", 0, "x", "x\r\n2\r\n3"},
                      TLineCase{"Last", "1\r\n2\r\n3", 2, "x", "1\r\n2\r\nx"},
                      TLineCase{"AfterAFinalBreak", "1\r\n", 1, "x", "1\r\nx"},
                      TLineCase{"EmptyLineKeptEmpty", "1\r\n\r\n3", 0, "", "\r\n\r\n3"},
                      TLineCase{"PastTheEnd", "1", 3, "x", "1\r\n\r\n\r\nx"},
                      TLineCase{"OfAnEmptyText", "", 1, "x", "\r\nx"},
                      // The breaks a run tells apart as the window's lines do.
                      TLineCase{"OtherBreaks", "1\r2\n\r3", 2, "x", "1\r\n2\r\nx\r\n3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidbatch
