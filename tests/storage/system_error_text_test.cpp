#include "system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

namespace pidstorage {
namespace {

struct TrimCase {
    const char* name;
    const char* text;
    const char* trimmed;
};

class TrimTrailingBlanksAndStopsTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTrailingBlanksAndStopsTest, RemovesOnlyTheTail) {
    EXPECT_EQ(TrimTrailingBlanksAndStops(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTrailingBlanksAndStopsTest,
    ::testing::Values(TrimCase{"Untouched", "No such file or directory", "No such file or directory"},
                      TrimCase{"FullStop", "Access is denied.", "Access is denied"},
                      TrimCase{"StopsAndBlanks", "Denied. . \t\r\n", "Denied"},
                      TrimCase{"InnerStopsStay", "e.g. denied", "e.g. denied"}, TrimCase{"NothingLeft", " . ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemErrorTextTest, IsTheSystemsOwnText) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(SystemErrorText(EACCES), "Permission denied");
}

}  // namespace
}  // namespace pidstorage
