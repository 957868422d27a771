// The command line from arguments to options or a usage error.
#include <pidbatch/command_line.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pidbatch {
namespace {

using Args = std::vector<std::string>;

CommandLine Parse(const Args& args, char32_t localeSeparator = U',') { return ParseCommandLine(args, localeSeparator); }

TEST(CommandLine, OnlyQtsOptionsAreTheWindows) {
    EXPECT_EQ(Parse({}).mode, Mode::Window);
    EXPECT_EQ(Parse({"-platform", "offscreen", "-style=fusion"}).mode, Mode::Window);
    // Any option of ours without --batch, or a misspelt --batch, is a usage
    // error: a script never gets a window it did not ask for.
    for (const Args& args : {Args{"--csv", "x.csv"}, Args{"-platform", "offscreen", "--metrics"}, Args{"--bacth"},
                             Args{"--quiet"}, Args{"--"}})
        EXPECT_THROW(Parse(args), EUsageError) << args[0];
}

// Each of Qt's documented options, in each form Qt takes it: the window's.
// A value is taken whatever it looks like.
TEST(CommandLine, QtsOptionsInTheFormsQtTakesThem) {
    for (const Args& args :
         {Args{"-platform", "xcb"}, Args{"-platformpluginpath", "/p"}, Args{"-platformtheme", "gtk3"},
          Args{"-plugin", "evdevmouse"}, Args{"-qmljsdebugger=port:1234,block"}, Args{"-qwindowgeometry", "1x1+0+0"},
          Args{"-qwindowicon", "i.png"}, Args{"-qwindowtitle", "--batch"}, Args{"-reverse"}, Args{"-session", "s"},
          Args{"-display", ":1"}, Args{"-geometry", "1x1"}, Args{"-style", "fusion"}, Args{"-style=fusion"},
          Args{"-stylesheet", "a.qss"}, Args{"-stylesheet=a.qss"}, Args{"-widgetcount"}}) {
        EXPECT_EQ(Parse(args).mode, Mode::Window) << args[0];
        EXPECT_TRUE(IsWindowCommandLine(args)) << args[0];
    }
    EXPECT_TRUE(IsWindowCommandLine({}));
    // The help text, a usage error or a batch run: never the window.
    for (const Args& args : {Args{"-h"}, Args{"-platform", "xcb", "--help"}, Args{"-batch"}, Args{"out.csv"},
                             Args{"-platform"}, Args{"--batch"}})
        EXPECT_FALSE(IsWindowCommandLine(args)) << args[0];
}

TEST(CommandLine, DashHIsHelp) {
    EXPECT_EQ(Parse({"-h"}).mode, Mode::Help);
    EXPECT_EQ(Parse({"-reverse", "-h", "out.csv"}).mode, Mode::Help);
    EXPECT_EQ(Parse({"--batch", "-h"}).mode, Mode::Help);
}

TEST(CommandLine, JobsAndMerge) {
    const BatchOptions o = Parse({"--batch", "--jobs=3", "--sweep", "memo3:0=1:2:1", "--merge", "part-1.csv",
                                  "-part-2.csv", "--quiet", "--level", "1"})
                               .batch;
    EXPECT_EQ(o.jobs, 3u);
    // The parts: the arguments after --merge up to the next that starts with "--".
    EXPECT_EQ(o.mergeParts, (std::vector<std::string>{"part-1.csv", "-part-2.csv"}));
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.sweep->level, 1u);
    EXPECT_EQ(Parse({"--batch", "--sweep", "memo3:0=1:2:1", "--merge=a", "b"}).batch.mergeParts,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Parse({"--batch", "--jobs", "4096"}).batch.jobs, 4096u);
    EXPECT_FALSE(Parse({"--batch"}).batch.jobs);
    EXPECT_TRUE(Parse({"--batch"}).batch.mergeParts.empty());
}

TEST(CommandLine, HelpAndVersionWithOrWithoutBatch) {
    EXPECT_EQ(Parse({"--help"}).mode, Mode::Help);
    EXPECT_EQ(Parse({"--batch", "--csv", "a.csv", "--help"}).mode, Mode::Help);
    EXPECT_EQ(Parse({"--version"}).mode, Mode::Version);
    EXPECT_EQ(Parse({"--batch", "--quiet", "--version", "--help"}).mode, Mode::Version);
}

TEST(CommandLine, EveryOption) {
    const CommandLine command =
        Parse({"--batch", "--decimal-separator", "·", "--set", "memo3:0=2.5", "--set=memo5.txt:12=-7", "--csv", "-",
               "--image", "chart.BMP", "--size=320x200", "--legend"});
    ASSERT_EQ(command.mode, Mode::Batch);
    const BatchOptions& o = command.batch;
    EXPECT_EQ(o.decimalSeparator, U'·');
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0].where.box, Box::Memo3);
    EXPECT_EQ(o.settings[0].where.line, 0u);
    EXPECT_EQ(o.settings[0].text, "2.5");
    EXPECT_EQ(o.settings[1].where.box, Box::Memo5);
    EXPECT_EQ(o.settings[1].where.line, 12u);
    EXPECT_EQ(o.settings[1].text, "-7");
    EXPECT_EQ(o.csvFile, "-");
    ASSERT_TRUE(o.image);
    EXPECT_EQ(o.image->file, "chart.BMP");
    EXPECT_EQ(o.image->format, ImageFormat::Bmp);
    EXPECT_EQ(o.image->width, 320);
    EXPECT_EQ(o.image->height, 200);
    EXPECT_TRUE(o.image->legend);
    EXPECT_EQ(o.metrics, MetricsFormat::None);
    EXPECT_FALSE(o.sweep);
    EXPECT_FALSE(o.effort);
    EXPECT_FALSE(o.headerComment);
    const BatchOptions table = Parse({"--batch", "--effort", "--header-comment", "--csv=t.csv"}).batch;
    EXPECT_TRUE(table.effort);
    EXPECT_TRUE(table.headerComment);
}

TEST(CommandLine, Defaults) {
    const BatchOptions o = Parse({"--batch", "--image", "c.png", "--metrics"}, U'٫').batch;
    EXPECT_EQ(o.decimalSeparator, U'٫');
    EXPECT_EQ(o.image->format, ImageFormat::Png);
    EXPECT_EQ(o.image->width, 760);
    EXPECT_EQ(o.image->height, 558);
    EXPECT_FALSE(o.image->legend);
    EXPECT_EQ(o.metrics, MetricsFormat::Table);
    EXPECT_EQ(Parse({"--batch", "--metrics", "--metrics"}).batch.metrics, MetricsFormat::Table);
    EXPECT_EQ(Parse({"--batch", "--json"}).batch.metrics, MetricsFormat::Json);
}

TEST(CommandLine, SweepReadsItsNumbersWithTheSeparatorInUse) {
    // The separator option may come after the sweep.
    const BatchOptions o =
        Parse({"--batch", "--sweep", "memo1:3=0,5:1.5:0,25", "--decimal-separator", ","}, U'.').batch;
    ASSERT_TRUE(o.sweep);
    ASSERT_EQ(o.sweep->lines.size(), 1u);
    const SweptLine& line = o.sweep->lines[0];
    EXPECT_EQ(line.where.box, Box::Memo1);
    EXPECT_EQ(line.where.line, 3u);
    ASSERT_EQ(line.values.Count(), 5u);
    EXPECT_EQ(line.values.Text(0), "0,5");
    EXPECT_EQ(line.values.Text(2), "1");
    EXPECT_EQ(o.sweep->shard.part, 1u);
    EXPECT_EQ(o.sweep->shard.parts, 1u);
    EXPECT_FALSE(o.sweep->level);
}

TEST(CommandLine, GridShardAndLevel) {
    const BatchOptions o =
        Parse({"--batch", "--sweep", "memo3:0=1:3:1", "--shard=2/5", "--sweep", "memo1:2=0:1:0.5", "--level", "4"})
            .batch;
    ASSERT_TRUE(o.sweep);
    ASSERT_EQ(o.sweep->lines.size(), 2u);
    EXPECT_EQ(LineName(o.sweep->lines[0].where), "memo3:0");
    EXPECT_EQ(LineName(o.sweep->lines[1].where), "memo1:2");
    EXPECT_EQ(o.sweep->Runs(), 9u);
    EXPECT_EQ(o.sweep->shard.part, 2u);
    EXPECT_EQ(o.sweep->shard.parts, 5u);
    EXPECT_EQ(o.sweep->level, 4u);
}

// --stability alone prints the loops' table; --json makes it their JSON
// object in place of the run's metrics; --metrics keeps the run's table
// before it. With --sweep it names the rows' figures.
TEST(CommandLine, StabilityAndItsForms) {
    struct Case {
        Args args;
        MetricsFormat stability, metrics;
    };
    for (const Case& c : {Case{{"--stability"}, MetricsFormat::Table, MetricsFormat::None},
                          Case{{"--stability", "--json"}, MetricsFormat::Json, MetricsFormat::None},
                          Case{{"--json", "--csv", "a.csv", "--stability"}, MetricsFormat::Json, MetricsFormat::None},
                          Case{{"--metrics", "--stability"}, MetricsFormat::Table, MetricsFormat::Table},
                          Case{{"--json"}, MetricsFormat::None, MetricsFormat::Json}}) {
        Args args{"--batch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const BatchOptions o = Parse(args).batch;
        EXPECT_EQ(o.stability, c.stability) << args[1];
        EXPECT_EQ(o.metrics, c.metrics) << args[1];
    }
    const auto figures = [](const Args& more) {
        Args args{"--batch", "--sweep", "memo3:0=1:2:1"};
        args.insert(args.end(), more.begin(), more.end());
        const BatchOptions o = Parse(args).batch;
        EXPECT_EQ(o.stability, MetricsFormat::None);
        return o.sweep->figures;
    };
    EXPECT_EQ(figures({}), SweepFigures::Metrics);
    EXPECT_EQ(figures({"--stability"}), SweepFigures::MetricsAndStability);
    EXPECT_EQ(figures({"--stability-only"}), SweepFigures::StabilityOnly);
    EXPECT_EQ(figures({"--stability-only", "--stability", "--shard", "2/3"}), SweepFigures::StabilityOnly);
    EXPECT_EQ(figures({"--stability-only", "--merge", "p1", "p2"}), SweepFigures::StabilityOnly);
}

// The ranges read as the sweep reads its numbers, with the separator in use
// (given after the map here) or a full stop, a comma in a range no end of
// the first axis.
TEST(CommandLine, StabilityMapAxesAndRanges) {
    const BatchOptions o = Parse({"--batch", "--image", "m.bmp", "--size", "300x200", "--stability-map",
                                  "memo1.txt:3=0,5:1e1,memo1:0=-2.5:-0,25", "--decimal-separator", ","},
                                 U'.')
                               .batch;
    ASSERT_TRUE(o.stabilityMap);
    EXPECT_EQ(o.stabilityMap->box, Box::Memo1);
    EXPECT_EQ(o.stabilityMap->x.line, 3u);
    ASSERT_TRUE(o.stabilityMap->x.range);
    EXPECT_EQ(o.stabilityMap->x.range->low, 0.5L);
    EXPECT_EQ(o.stabilityMap->x.range->high, 10.0L);
    EXPECT_EQ(o.stabilityMap->y.line, 0u);
    EXPECT_EQ(o.stabilityMap->y.range->low, -2.5L);
    EXPECT_EQ(o.stabilityMap->y.range->high, -0.25L);
    EXPECT_EQ(o.image->width, 300);
    EXPECT_EQ(o.image->format, ImageFormat::Bmp);
    // Without ranges the map picks its own; the value as a box reads it.
    const StabilityMapRequest automatic =
        *Parse({"--batch", "--stability-map", "memo3:2,memo3:0=0.1:0.3", "--image", "m.png"}, U',').batch.stabilityMap;
    EXPECT_EQ(automatic.box, Box::Memo3);
    EXPECT_EQ(automatic.x.line, 2u);
    EXPECT_FALSE(automatic.x.range);
    EXPECT_EQ(automatic.y.range->low, 0.1L);
    EXPECT_EQ(automatic.y.range->high, 0.3L);
    EXPECT_FALSE(Parse({"--batch", "--image", "c.png"}).batch.stabilityMap);
}

// The level figures' settings, read with the separator in use or a full stop
// once it is known, for --metrics, --json and a sweep's level.
TEST(CommandLine, LevelFigureSettings) {
    const BatchOptions o = Parse({"--batch", "--json", "--settling-band", "2,5", "--rise-limits=5:97.5", "--extended",
                                  "--decimal-separator", ","},
                                 U'.')
                               .batch;
    EXPECT_EQ(o.metricsSettings, (pidanalysis::MetricsSettings{2.5L, 5, 97.5L, true}));
    EXPECT_EQ(Parse({"--batch", "--metrics"}).batch.metricsSettings, pidanalysis::MetricsSettings{});
    const BatchOptions sweep =
        Parse({"--batch", "--sweep", "memo3:0=1:2:1", "--level", "2", "--settling-band", "5", "--extended"}).batch;
    EXPECT_EQ(sweep.sweep->metricsSettings, (pidanalysis::MetricsSettings{5, 10, 90, true}));
}

struct UsageCase {
    const char* name;
    Args args;
    const char* message;  // a part of the message that names the fault
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CommandLineUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLineUsage, IsRefusedWithItsReason) {
    const UsageCase& c = GetParam();
    try {
        Parse(c.args);
        ADD_FAILURE() << "accepted";
    } catch (const EUsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

const std::string kLongestLine = "memo1:" + std::to_string(MaxBoxLines() - 1) + "=x";
const std::string kPastLongestLine = "memo1:" + std::to_string(MaxBoxLines()) + "=x";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineUsage,
    ::testing::Values(
        // "--help" taken as a file name: no help, and no batch either.
        UsageCase{"OptionWithoutBatch", {"--csv", "--help"}, "the options need --batch"},
        UsageCase{"UnknownArgument", {"--batch", "--cvs", "a"}, "unknown argument '--cvs'"},
        UsageCase{"MissingValue", {"--batch", "--csv"}, "--csv needs a value"},
        UsageCase{"EmptyCsvName", {"--batch", "--csv="}, "--csv needs a file name"},
        UsageCase{"CsvTwice", {"--batch", "--csv", "a", "--csv", "b"}, "--csv given twice"},
        UsageCase{"SeparatorOfTwoCharacters", {"--batch", "--decimal-separator", ".,"}, "is not one character"},
        UsageCase{"SeparatorEmpty", {"--batch", "--decimal-separator", ""}, "is not one character"},
        UsageCase{"SeparatorNotUtf8", {"--batch", "--decimal-separator", "\xE9"}, "is not one character"},
        UsageCase{"SetWithoutEquals", {"--batch", "--set", "memo3:0"}, "no '='"},
        UsageCase{"SetWithoutLine", {"--batch", "--set", "memo3=1"}, "no FILE:LINE"},
        UsageCase{"SetOfAnotherFile", {"--batch", "--set", "memo2:0=1"}, "FILE is not memo1, memo3 or memo5"},
        UsageCase{"SetOfANegativeLine", {"--batch", "--set", "memo3:-1=1"}, "LINE is not a line number"},
        UsageCase{"SetPastAFullBox", {"--batch", "--set", kPastLongestLine}, "LINE is beyond"},
        UsageCase{"SetWithALineBreak", {"--batch", "--set", "memo3:0=1\n2"}, "may not hold a line break"},
        UsageCase{"ImageOfAnotherFormat", {"--batch", "--image", "chart.jpg"}, "does not end in .png or .bmp"},
        UsageCase{"ImageWithoutSuffix", {"--batch", "--image", "png"}, "does not end in .png or .bmp"},
        UsageCase{"SizeWithoutImage", {"--batch", "--size", "10x10"}, "--size needs --image"},
        UsageCase{"LegendWithoutImage", {"--batch", "--csv", "-", "--legend"}, "--legend needs --image"},
        UsageCase{"EffortWithoutCsv", {"--batch", "--image", "a.png", "--effort"}, "--effort needs --csv"},
        UsageCase{"EffortWithASweep", {"--batch", "--sweep", "memo3:0=1:2:1", "--effort"}, "--effort needs --csv"},
        UsageCase{
            "HeaderCommentWithoutCsv", {"--batch", "--metrics", "--header-comment"}, "--header-comment needs --csv"},
        UsageCase{"SizeZero", {"--batch", "--image", "a.png", "--size", "0x10"}, "is not WxH"},
        UsageCase{"SizeTooLarge", {"--batch", "--image", "a.png", "--size", "10x10001"}, "is not WxH"},
        UsageCase{"SizeNotWxH", {"--batch", "--image", "a.png", "--size", "10*10"}, "is not WxH"},
        UsageCase{"CsvAndMetricsOnStandardOutput", {"--batch", "--csv", "-", "--json"}, "both write to standard"},
        UsageCase{"MetricsAndJson", {"--batch", "--json", "--metrics"}, "give one of them"},
        UsageCase{"CsvAndImageOneFile", {"--batch", "--csv", "a.png", "--image", "a.png"}, "name the same file"},
        UsageCase{"SweepWithCsv", {"--batch", "--sweep", "memo3:0=1:2:1", "--csv", "a"}, "neither --csv"},
        UsageCase{"SweepWithImage", {"--batch", "--sweep", "memo3:0=1:2:1", "--image", "a.png"}, "neither --csv"},
        UsageCase{"SweepWithMetrics", {"--batch", "--sweep", "memo3:0=1:2:1", "--metrics"}, "neither --metrics"},
        UsageCase{"SweepNotARange", {"--batch", "--sweep", "memo3:0=1:2"}, "is not FROM:TO:STEP"},
        UsageCase{"SweepNotANumber", {"--batch", "--sweep", "memo3:0=1:x:1"}, "TO 'x' is not a decimal number"},
        UsageCase{"SweepTooManyValues", {"--batch", "--sweep", "memo3:0=0:1:0.000001"}, "more than 1000000 values"},
        UsageCase{"SweepOfOneLineTwice",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--sweep", "memo3.txt:0=1:2:1"},
                  "line memo3:0 is swept twice"},
        UsageCase{
            "GridTooLarge",
            {"--batch", "--sweep", "memo3:0=1:1000:1", "--sweep", "memo3:1=1:1000:1", "--sweep", "memo3:2=1:1001:1"},
            "the grid has more than 1000000000 runs"},
        UsageCase{"ShardWithoutSweep", {"--batch", "--shard", "1/2"}, "--shard needs --sweep"},
        UsageCase{"ShardZero", {"--batch", "--sweep", "memo3:0=1:2:1", "--shard", "0/2"}, "is not K/N"},
        UsageCase{"ShardBeyondParts", {"--batch", "--sweep", "memo3:0=1:2:1", "--shard", "3/2"}, "is not K/N"},
        UsageCase{"ShardWithoutSlash", {"--batch", "--sweep", "memo3:0=1:2:1", "--shard", "2"}, "is not K/N"},
        UsageCase{"ShardTwice",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--shard", "1/2", "--shard", "2/2"},
                  "--shard given twice"},
        UsageCase{"LevelWithoutSweep", {"--batch", "--metrics", "--level", "1"}, "--level needs --sweep"},
        UsageCase{"LevelZero", {"--batch", "--sweep", "memo3:0=1:2:1", "--level", "0"}, "from 1 to 1000"},
        UsageCase{"LevelBeyondReported", {"--batch", "--sweep", "memo3:0=1:2:1", "--level", "1001"}, "from 1 to 1000"},
        UsageCase{"BandWithoutFigures",
                  {"--batch", "--csv", "-", "--settling-band", "5"},
                  "--settling-band needs --metrics, --json or --level"},
        UsageCase{"RiseLimitsWithoutFigures",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--rise-limits", "5:95"},
                  "--rise-limits needs --metrics, --json or --level"},
        UsageCase{"ExtendedWithoutFigures", {"--batch", "--extended"}, "--extended needs --metrics, --json or --level"},
        UsageCase{"BandZero",
                  {"--batch", "--metrics", "--settling-band", "0"},
                  "--settling-band: '0' is not a percentage above 0 and below 100"},
        UsageCase{"BandNotANumber", {"--batch", "--metrics", "--settling-band", "5%"}, "'5%' is not a percentage"},
        UsageCase{"BandTwice",
                  {"--batch", "--metrics", "--settling-band", "5", "--settling-band=6"},
                  "--settling-band given twice"},
        UsageCase{"RiseLimitsReversed",
                  {"--batch", "--json", "--rise-limits", "90:10"},
                  "--rise-limits: '90:10' is not A:B, two percentages with 0 <= A < B <= 100"},
        UsageCase{"RiseLimitsOne", {"--batch", "--json", "--rise-limits", "90"}, "'90' is not A:B"},
        // Without --batch only Qt's options are the window's; anything else
        // is a usage error, never a window.
        UsageCase{"BatchWithOneDash", {"-batch"}, "unknown argument '-batch'"},
        UsageCase{"ABareWord", {"out.csv"}, "unknown argument 'out.csv'"},
        UsageCase{
            "ABareWordAfterQtsOptions", {"-platform", "xcb", "-reverse", "out.csv"}, "unknown argument 'out.csv'"},
        UsageCase{"QtsOptionWithoutItsValue", {"-platform"}, "-platform needs a value"},
        UsageCase{"QtsEqualsFormOnly", {"-qmljsdebugger", "port:1"}, "unknown argument '-qmljsdebugger'"},
        UsageCase{"QtsFlagWithAValue", {"-reverse=1"}, "unknown argument '-reverse=1'"},
        UsageCase{"QtsOptionWithBatch",
                  {"--batch", "--csv", "-", "-style", "fusion"},
                  "'-style' is an option of the window; --batch takes none"},
        UsageCase{"JobsZero", {"--batch", "--jobs", "0"}, "--jobs: '0' is not a number of processors from 1 to 4096"},
        UsageCase{"JobsBeyondTheMost", {"--batch", "--jobs", "4097"}, "from 1 to 4096"},
        UsageCase{"JobsNotACount", {"--batch", "--jobs=-2"}, "--jobs: '-2' is not"},
        UsageCase{"JobsWithoutValue", {"--batch", "--jobs"}, "--jobs needs a value"},
        UsageCase{"MergeWithoutSweep", {"--batch", "--merge", "part-1.csv"}, "--merge needs the sweep's --sweep"},
        UsageCase{"MergeWithShard",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--shard", "1/2", "--merge", "p"},
                  "it takes no --shard"},
        UsageCase{"MergeWithoutParts",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--merge", "--level", "1"},
                  "--merge needs the files of the parts"},
        UsageCase{"MergeEmptyEquals",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--merge="},
                  "--merge needs the files of the parts"},
        UsageCase{"MergeTwice",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--merge", "a", "--merge", "b"},
                  "--merge given twice"},
        UsageCase{
            "MergeWithCsv", {"--batch", "--sweep", "memo3:0=1:2:1", "--csv", "a", "--merge", "b"}, "neither --csv"},
        UsageCase{"StabilityWithCsvOnStandardOutput",
                  {"--batch", "--stability", "--csv", "-"},
                  "--csv - and --stability would both write to standard output"},
        UsageCase{"StabilityJsonAndMetrics", {"--batch", "--stability", "--json", "--metrics"}, "give one of them"},
        UsageCase{"StabilitySweepWithJson",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--stability", "--json"},
                  "neither --metrics nor --json"},
        UsageCase{"StabilityOnlyWithoutSweep",
                  {"--batch", "--stability-only"},
                  "--stability-only needs --sweep; without one, --stability alone runs nothing"},
        UsageCase{"StabilityOnlyWithLevel",
                  {"--batch", "--sweep", "memo3:0=1:2:1", "--stability-only", "--level", "1"},
                  "--level is of the runs' figures; --stability-only runs nothing"},
        UsageCase{
            "MapWithoutImage", {"--batch", "--stability-map", "memo3:0,memo3:1"}, "--stability-map needs --image"},
        UsageCase{"MapWithCsv",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0,memo3:1", "--csv", "a.csv"},
                  "takes neither --csv nor --sweep"},
        UsageCase{"MapWithSweep",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0,memo3:1", "--sweep", "memo3:2=0:1:1"},
                  "takes neither --csv nor --sweep"},
        UsageCase{"MapWithLegend",
                  {"--batch", "--image", "m.png", "--legend", "--stability-map", "memo3:0,memo3:1"},
                  "--legend is the chart's"},
        UsageCase{
            "MapTwice",
            {"--batch", "--image", "m.png", "--stability-map", "memo3:0,memo3:1", "--stability-map=memo1:0,memo1:1"},
            "--stability-map given twice"},
        UsageCase{"MapOfOneAxis",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0=0:1"},
                  "'memo3:0=0:1' is not FILE:LINE[=LOW:HIGH],FILE:LINE[=LOW:HIGH]"},
        UsageCase{"MapOfTwoControllers",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0,memo1:1"},
                  "memo3:0 and memo1:1 are of two controllers"},
        UsageCase{"MapOfTheSchedule",
                  {"--batch", "--image", "m.png", "--stability-map", "memo5:0,memo5:1"},
                  "memo5:0 holds no loop's value"},
        UsageCase{"MapBeyondTheLoopsValues",
                  {"--batch", "--image", "m.png", "--stability-map", "memo1:0,memo1:4"},
                  "memo1:4 is not one of its loop's values"},
        UsageCase{"MapOfOneLineTwice",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:1,memo3.txt:1"},
                  "both axes are memo3:1"},
        UsageCase{"MapAxisNotALine",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3,memo3:1"},
                  "--stability-map: no FILE:LINE in 'memo3'"},
        UsageCase{"MapRangeNotLowHigh",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0=0:1:2,memo3:1"},
                  "'0:1:2' is not LOW:HIGH"},
        UsageCase{"MapLowNotANumber",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0=a:1,memo3:1"},
                  "--stability-map: LOW 'a' is not a decimal number"},
        UsageCase{"MapHighBeyondTheRange",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0=0:1e5000,memo3:1"},
                  "HIGH '1e5000' is not a decimal number of the extended range"},
        UsageCase{"MapHighNotAboveLow",
                  {"--batch", "--image", "m.png", "--stability-map", "memo3:0,memo3:1=2:2.0"},
                  "HIGH is not above LOW in '2:2.0'"},
        // The locale's separator is a full stop: the comma ends the axis.
        UsageCase{
            "MapCommaOfAnotherSeparator",
            {"--batch", "--image", "m.png", "--stability-map", "memo3:0=0,5:1,memo3:1", "--decimal-separator", "."},
            "LOW '0,5' is not a decimal number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, TheLastLineOfAFullBoxIsAccepted) {
    EXPECT_EQ(Parse({"--batch", "--set", kLongestLine}).batch.settings.at(0).where.line, MaxBoxLines() - 1);
}

}  // namespace
}  // namespace pidbatch
