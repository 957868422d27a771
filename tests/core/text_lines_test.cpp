#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pidcore {
namespace {

struct LinesCase {
    std::string text;
    std::vector<std::string> lines;  // lines 0..n-1; line n and beyond read as empty
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.text.size() << " bytes, " << c.lines.size() << " lines"; }

class TextLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TextLinesTest, SplitsOnEveryKindOfLineBreak) {
    const LinesCase& c = GetParam();
    const TextLines lines(c.text);
    for (std::size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(lines.Line(k), c.lines[k]) << k;
    EXPECT_EQ(lines.Line(c.lines.size()), "");
    EXPECT_EQ(lines.Line(1000), "");
}

INSTANTIATE_TEST_SUITE_P(Texts, TextLinesTest,
                         ::testing::Values(LinesCase{"", {}}, LinesCase{"12", {"12"}},
                                           LinesCase{"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                                           LinesCase{"a\n\r\nb", {"a", "", "b"}}, LinesCase{"a\n\rb", {"a", "", "b"}},
                                           LinesCase{" 1 \t\n", {" 1 \t", ""}},
                                           LinesCase{std::string(5000, '7') + "\n1", {std::string(5000, '7'), "1"}}));

}  // namespace
}  // namespace pidcore
