// A box's text with one line set, as --set and --sweep change it; the boxes'
// lines as --header-comment names them.
#include <pidbatch/box_texts.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Every line of each box, in the order a run reads them, the program first;
// an empty box is one empty line, a final break one more.
TEST(HeaderCommentLines, EachLineOfEachBoxAfterItsFile) {
    const BoxTexts texts{"0.1\r\n0.1\r\n0.01\r\n1\r\n", "", "400\rnotes\n"};
    EXPECT_EQ(HeaderCommentLines(texts, "pidcompare 1.0"),
              (std::vector<std::string>{"pidcompare 1.0", "memo5.txt: 400", "memo5.txt: notes",
                                        "memo5.txt: ", "memo3.txt: ", "memo1.txt: 0.1", "memo1.txt: 0.1",
                                        "memo1.txt: 0.01", "memo1.txt: 1", "memo1.txt: "}));
}

}  // namespace
}  // namespace pidbatch
