// The batch run against the window itself: the same parameter files give the
// window's points bit for bit, the same error text, and its chart pixel for
// pixel.
#include "chart_export.h"

#include <pidbatch/box_texts.h>
#include <pidplot/series_colours.h>
#include <pidtext/series_titles.h>
#include <pidui/chart.h>
#include <pidui/error_box.h>
#include <pidui/unit1.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pidbatchqt {

using namespace pidbatch;
using pidplot::TLineSeries;
using pidplot::kNormalOutputColour;
using pidplot::kScaledOutputColour;
using pidplot::kSetpointColour;

namespace {

// Each test in a fresh directory, which is also the current one.
class InWorkDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    static void Write(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
    static std::string Read(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

std::vector<std::uint64_t> Bits(const TLineSeries& series) {
    std::vector<std::uint64_t> bits;
    for (std::size_t i = 0; i < series.Count(); ++i) {
        bits.push_back(std::bit_cast<std::uint64_t>(series.X(i)));
        bits.push_back(std::bit_cast<std::uint64_t>(series.Y(i)));
    }
    return bits;
}

struct FilesCase {
    const char* name;
    std::string memo1, memo3, memo5;
    bool completes;
};

void PrintTo(const FilesCase& c, std::ostream* os) { *os << c.name; }

class SameAsTheWindow : public InWorkDir, public ::testing::WithParamInterface<FilesCase> {};

TEST_P(SameAsTheWindow, PointsAndErrorOfOneClick) {
    const FilesCase& c = GetParam();
    Write("memo1.txt", c.memo1);
    Write("memo3.txt", c.memo3);
    Write("memo5.txt", c.memo5);

    // Read before the window's click, which saves the files it ran on.
    BoxTexts texts;
    LoadBoxTexts(texts);
    TLineSeries series1(kNormalOutputColour), series2(kScaledOutputColour), series3(kSetpointColour);

    QStringList shown;  // what the error box shows
    pidui::TApplication::Instance()->SetReporter([&](const QString&, const QString& text) { shown << text; });
    pidui::TForm1 form;
    ASSERT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    pidui::ShowErrorsOf([&] { form.Button1Click(); });
    pidui::TApplication::Instance()->SetReporter({});

    const std::exception_ptr error = RunOnTexts(texts, series1, series2, series3, form.DecimalSeparator());
    EXPECT_EQ(!error, c.completes);
    EXPECT_EQ(error ? QStringList{pidui::ErrorBoxText(error)} : QStringList{}, shown);
    if (c.completes) {
        EXPECT_GT(form.Series1->Count(), 0u);
    }
    EXPECT_EQ(Bits(series1), Bits(*form.Series1));
    EXPECT_EQ(Bits(series2), Bits(*form.Series2));
    EXPECT_EQ(Bits(series3), Bits(*form.Series3));
}

const std::string kMemo1 = "0.1\r\n0.01\r\n0.05\r\n0.7";
const std::string kMemo3 = "0.1\r\n0.1\r\n0.01\r\n0.3";
const std::string kMemo5 = "400\r\n100\r\n200\r\n300\r\n0.05\r\n10\r\n5\r\n25";

INSTANTIATE_TEST_SUITE_P(
    Files, SameAsTheWindow,
    ::testing::Values(
        FilesCase{"PlainFiles", kMemo1, kMemo3, kMemo5, true},
        // Every kind of line break, bytes that are not UTF-8 after the values,
        // and everything after a NUL ignored.
        FilesCase{"BreaksOddBytesAndNul", "0.1\n0.01\r0.05\r\n0.7\r\n\xFF\xFE caf\xE9\r",
                  kMemo3 + "\n\xED\xA0\x80\xF4\x90\x80\x80",
                  "400\n100\r200\r\n300\n0.05\r10\n5\r\n25" + std::string(1, '\0') + "\r\n7\r\nafter the NUL", true},
        // Odd bytes in a value itself: the message carries them as the box does.
        FilesCase{"OddBytesInAValue", "0.1\r\n0.01\xA0\r\n0.05\r\n0.7", kMemo3, kMemo5, false},
        FilesCase{"ByteOrderMarkBeforeAValue", kMemo1, "\xEF\xBB\xBF" + kMemo3, kMemo5, false},
        // A NUL cuts the schedule short: the run stops at the first missing value.
        FilesCase{"NulInTheSchedule", kMemo1, kMemo3, "400\r\n100\r\n2" + std::string(1, '\0') + "00", false}),
    [](const auto& info) { return std::string(info.param.name); });

class ChartAsTheWindowDrawsIt : public InWorkDir, public ::testing::WithParamInterface<QSize> {};

TEST_P(ChartAsTheWindowDrawsIt, PixelForPixel) {
    const QSize size = GetParam();
    pidui::TChart chart(nullptr);
    chart.resize(size);
    TLineSeries* shown[] = {chart.AddSeries(kNormalOutputColour), chart.AddSeries(kScaledOutputColour),
                            chart.AddSeries(kSetpointColour)};
    TLineSeries series1(kNormalOutputColour), series2(kScaledOutputColour), series3(kSetpointColour);
    const BoxTexts texts{kMemo1, kMemo3, kMemo5};
    ASSERT_FALSE(RunOnTexts(texts, *shown[0], *shown[1], *shown[2], U'.'));
    ASSERT_FALSE(RunOnTexts(texts, series1, series2, series3, U'.'));
    const std::vector<const TLineSeries*> batch = {&series1, &series2, &series3};

    chart.SaveToBitmapFile("window.bmp");
    SaveChartImage({"batch.bmp", ImageFormat::Bmp, size.width(), size.height()}, batch);
    const std::string windowBitmap = Read("window.bmp");
    ASSERT_GT(windowBitmap.size(), std::size_t(size.width() * size.height()));
    EXPECT_TRUE(Read("batch.bmp") == windowBitmap);

    SaveChartImage({"batch.png", ImageFormat::Png, size.width(), size.height()}, batch);
    const QImage png(QStringLiteral("batch.png"));
    ASSERT_EQ(png.size(), size);
    EXPECT_TRUE(png.convertToFormat(QImage::Format_RGB32) == chart.Render());
}

// With the legend and the X axis's title, the image is the window's chart
// with "Legend and axis titles" on: the same names, colours and places.
TEST_F(InWorkDir, LegendAsTheWindowShowsIt) {
    Write("memo1.txt", kMemo1);
    Write("memo3.txt", kMemo3);
    Write("memo5.txt", kMemo5);
    pidui::TForm1 form;
    pidui::ShowErrorsOf([&] { form.Button1Click(); });
    form.Chart1->SetLegendShown(true);
    const QImage shown = form.Chart1->Render();

    TLineSeries series1(kNormalOutputColour), series2(kScaledOutputColour), series3(kSetpointColour);
    series1.SetTitle(QString::fromUtf8(pidtext::kNormalOutputTitle));
    series2.SetTitle(QString::fromUtf8(pidtext::kScaledOutputTitle));
    series3.SetTitle(QString::fromUtf8(pidtext::kSetpointTitle));
    ASSERT_FALSE(RunOnTexts({kMemo1, kMemo3, kMemo5}, series1, series2, series3, U'.'));
    ImageRequest request{"legend.png", ImageFormat::Png, shown.width(), shown.height()};
    request.legend = true;
    SaveChartImage(request, {&series1, &series2, &series3});
    EXPECT_TRUE(QImage(QStringLiteral("legend.png")).convertToFormat(QImage::Format_RGB32) == shown);
    request.legend = false;
    SaveChartImage(request, {&series1, &series2, &series3});
    EXPECT_FALSE(QImage(QStringLiteral("legend.png")).convertToFormat(QImage::Format_RGB32) == shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartAsTheWindowDrawsIt, ::testing::Values(QSize(760, 558), QSize(301, 97)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace pidbatchqt
