// A box's text with one line set, as --set and --sweep change it.
#include <pidbatch/box_texts.h>

#include <gtest/gtest.h>

namespace pidbatch {
namespace {

struct LineCase {
    const char* name;
    std::string text;
    std::size_t line;
    std::string value;
    std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class WithLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WithLineTest, ReplacesThatLineOnly) {
    const LineCase& c = GetParam();
    EXPECT_EQ(WithLine(c.text, c.line, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithLineTest,
                         ::testing::Values(LineCase{"First", "1\r\n2\r\n3", 0, "x", "x\r\n2\r\n3"},
                                           LineCase{"Last", "1\r\n2\r\n3", 2, "x", "1\r\n2\r\nx"},
                                           LineCase{"AfterAFinalBreak", "1\r\n", 1, "x", "1\r\nx"},
                                           LineCase{"EmptyLineKeptEmpty", "1\r\n\r\n3", 0, "", "\r\n\r\n3"},
                                           LineCase{"PastTheEnd", "1", 3, "x", "1\r\n\r\n\r\nx"},
                                           LineCase{"OfAnEmptyText", "", 1, "x", "\r\nx"},
                                           // The breaks a run tells apart as the window's lines do.
                                           LineCase{"OtherBreaks", "1\r2\n\r3", 2, "x", "1\r\n2\r\nx\r\n3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidbatch
