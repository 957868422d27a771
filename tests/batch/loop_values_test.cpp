// The loops' values read from the box texts as a run reads them, and
// --stability's text of them: the analysis' own table and JSON of those
// values.
#include <pidbatch/loop_values.h>

#include <pidanalysis/stability.h>
#include <pidtext/error_text.h>

#include <gtest/gtest.h>

#include <string>

namespace pidbatch {
namespace {

// The examples' values with a comma, and a note after the lines a run reads.
const BoxTexts kTexts{"0,1\r\n0,1\r\n0,01\r\n1", "2\r\n0,5\r\n0,05\r\n0,1\r\nnot read", "400"};
const pidanalysis::NormalLoop kNormal{2, 0.5L, 0.05L, 0.1L};
const pidanalysis::ScaledLoop kScaled{0.1L, 0.1L, 0.01L, 1};

TEST(LoopValues, TheTextIsTheAnalysisOfTheValuesARunReads) {
    const LoopValues loops = ReadLoops(kTexts, U',');
    ASSERT_TRUE(loops.normal && loops.scaled);
    EXPECT_FALSE(loops.normalError || loops.scaledError);
    const auto normal = pidanalysis::StabilityOf(kNormal);
    const auto scaled = pidanalysis::StabilityOf(kScaled);
    EXPECT_EQ(StabilityText(loops, MetricsFormat::Json), pidanalysis::StabilityJson(normal, scaled));
    EXPECT_EQ(StabilityText(loops, MetricsFormat::Table), pidanalysis::StabilityTable(normal, scaled));
    const pidanalysis::SweepStability summaries = SummariesOf(loops);
    EXPECT_EQ(summaries.normal, pidanalysis::SummaryOf(kNormal));
    EXPECT_EQ(summaries.scaled, pidanalysis::SummaryOf(kScaled));
}

// A loop whose value does not convert has its message and no figures; the
// other loop is read all the same.
TEST(LoopValues, AValueThatDoesNotConvertLeavesTheOtherLoopRead) {
    struct Case {
        const char* name;
        std::vector<LineSetting> settings;
        const char* normalError;  // null: the loop is read
        const char* scaledError;
    };
    for (const Case& c : {
             Case{"normal", {{{Box::Memo3, 3}, "0.1"}}, "'0.1' is not a valid floating point value.", nullptr},
             Case{"scaled", {{{Box::Memo1, 0}, "x"}}, nullptr, "'x' is not a valid floating point value."},
             // The first value that does not convert, in the run's order.
             Case{"both",
                  {{{Box::Memo1, 3}, ""}, {{Box::Memo3, 1}, "a"}, {{Box::Memo3, 2}, "b"}},
                  "'a' is not a valid floating point value.",
                  "'' is not a valid floating point value."},
         }) {
        BoxTexts texts = kTexts;
        ApplySettings(texts, c.settings);
        const LoopValues loops = ReadLoops(texts, U',');
        EXPECT_EQ(!loops.normal, c.normalError != nullptr) << c.name;
        EXPECT_EQ(!loops.scaled, c.scaledError != nullptr) << c.name;
        if (c.normalError) {
            EXPECT_EQ(pidtext::ErrorText(loops.normalError), c.normalError) << c.name;
        }
        if (c.scaledError) {
            EXPECT_EQ(pidtext::ErrorText(loops.scaledError), c.scaledError) << c.name;
        }
        const std::optional<pidanalysis::LoopStability> normal =
            c.normalError ? std::nullopt : std::optional(pidanalysis::StabilityOf(kNormal));
        const std::optional<pidanalysis::LoopStability> scaled =
            c.scaledError ? std::nullopt : std::optional(pidanalysis::StabilityOf(kScaled));
        EXPECT_EQ(StabilityText(loops, MetricsFormat::Json), pidanalysis::StabilityJson(normal, scaled)) << c.name;
        EXPECT_EQ(SummariesOf(loops).normal.has_value(), c.normalError == nullptr) << c.name;
    }
}

}  // namespace
}  // namespace pidbatch
