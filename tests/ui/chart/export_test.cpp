// The bitmap export: file layout, pixels, replacing and the error messages.
#include "chart_fixture.h"

#include "bitmap_encoder.h"
#include <pidstorage/atomic_file.h>
#include <pidtext/resource_errors.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace pidui {

using pidplot::BitmapBitsForDepth;
using pidplot::EncodeBitmap;
using pidplot::TLineSeries;
using pidtext::EOutOfResources;

namespace {

// Runs a test inside a fresh directory, which is also the current one.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pidchart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        old_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir_)));
    }
    void TearDown() override {
        QDir::setCurrent(old_);
        QDir(QString::fromStdString(dir_)).removeRecursively();
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Names in the directory, to see that no temporary file is left.
    QStringList Entries() const {
        return QDir(QString::fromStdString(dir_)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::string dir_;
    QString old_;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The independent reader's verdict on a file against the expected picture.
std::string CheckBitmap(const std::string& bmp, const QImage& expected, int bits, const char* mode) {
    const QString png = QString::fromStdString(bmp) + ".expected.png";
    if (!expected.save(png)) return "cannot save the expected picture";
    QProcess checker;
    checker.start(PIDCHART_PYTHON3,
                  {PIDCHART_CHECK_BMP, QString::fromStdString(bmp), png, QString::number(bits), mode});
    if (!checker.waitForFinished(60000)) return "the checker did not finish";
    QFile::remove(png);
    const std::string output = checker.readAll().toStdString();
    return checker.exitCode() == 0 ? "" : output.empty() ? "the checker failed" : output;
}

// Runs body in a child process (after an optional change of user) and gives
// back what it returns; the child touches nothing of Qt.
std::string InChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = e.what();
        }
        const ssize_t written = write(pipeEnds[1], result.data(), result.size());
        _exit(written == ssize_t(result.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

// A chart with curves and a zoom, so that the export has to follow the view.
struct ZoomedChart : ChartFixture {
    ZoomedChart() {
        series[0]->Add(RandomWalk(5000, 1));
        series[1]->Add(RandomWalk(5000, 2));
        series[2]->Add(RandomWalk(5000, 3));
        const QRect plot = chart.Layout().plot;
        Drag(chart, Qt::LeftButton, plot.topLeft() + QPoint(40, 30), plot.center() + QPoint(100, 80));
    }
};

}  // namespace

TEST_F(ExportTest, WritesWhatTheScreenShows) {
    ZoomedChart f;
    const int bits = BitmapBitsForDepth(f.chart.screen()->depth());
    f.chart.SaveToBitmapFile("tmp.bmp");
    const QImage shown = f.chart.Render();
    EXPECT_EQ(CheckBitmap(Path("tmp.bmp"), shown, bits, "exact"), "");
    // Qt's reader agrees, and the size is the chart's.
    const QImage read = QImageReader(QString::fromStdString(Path("tmp.bmp"))).read();
    EXPECT_EQ(read.size(), f.chart.size());
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), shown);
    EXPECT_EQ(Entries(), QStringList{"tmp.bmp"});
}

TEST_F(ExportTest, EmptyChartBeforeAnyRun) {
    ChartFixture f;
    f.chart.resize(301, 203);  // rows of 24-bit pixels then need padding
    const std::string bytes = EncodeBitmap(f.chart.Render(), 24);
    EXPECT_EQ(bytes.size(), 54u + 904u * 203u);
    pidstorage::SaveFileAtomically("tmp.bmp", bytes, pidstorage::kWindowExport);
    EXPECT_EQ(CheckBitmap(Path("tmp.bmp"), f.chart.Render(), 24, "exact"), "");
}

TEST_F(ExportTest, EachScreenDepthDecodes) {
    ZoomedChart f;
    const QImage shown = f.chart.Render();
    const struct {
        int depth;
        int bits;
        const char* mode;
    } cases[] = {{32, 32, "exact"}, {24, 24, "exact"}, {16, 16, "five"}, {15, 16, "five"},
                 {8, 8, "exact"},   {4, 4, "none"},    {1, 1, "none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        ASSERT_EQ(BitmapBitsForDepth(c.depth), c.bits);
        const std::string name = "depth" + std::to_string(c.depth) + ".bmp";
        pidstorage::SaveFileAtomically(name, EncodeBitmap(shown, c.bits), pidstorage::kWindowExport);
        EXPECT_EQ(CheckBitmap(Path(name), shown, c.bits, c.mode), "");
        const QImage read = QImageReader(QString::fromStdString(Path(name))).read();
        EXPECT_EQ(read.size(), shown.size());
        if (c.bits <= 4) {  // the palette still has the white background and the black frame
            EXPECT_EQ(read.pixelColor(1, 1), QColor(Qt::white));
            EXPECT_EQ(read.pixelColor(f.chart.Layout().plot.topRight()), QColor(Qt::black));
        }
    }
}

TEST_F(ExportTest, SecondExportReplacesTheFile) {
    ZoomedChart f;
    WriteAll(Path("tmp.bmp"), std::string(3'000'000, 'x'));
    f.chart.SaveToBitmapFile("tmp.bmp");
    const std::string first = ReadAll(Path("tmp.bmp"));
    EXPECT_EQ(first.compare(0, 2, "BM"), 0);
    for (TLineSeries* s : f.series) s->Clear();
    ASSERT_EQ(chmod(Path("tmp.bmp").c_str(), 0640), 0);
    f.chart.SaveToBitmapFile("tmp.bmp");
    const std::string second = ReadAll(Path("tmp.bmp"));
    struct stat status {};
    ASSERT_EQ(stat(Path("tmp.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);  // the replaced file's permissions
    EXPECT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);
    EXPECT_EQ(CheckBitmap(Path("tmp.bmp"), f.chart.Render(), BitmapBitsForDepth(f.chart.screen()->depth()), "exact"),
              "");
    EXPECT_EQ(Entries(), QStringList{"tmp.bmp"});
}

// rename() needs only the directory's permission, so a writable directory
// must not let an export replace a file the user may not write. Root may write
// anything; its case runs as the unprivileged user 65534.
TEST_F(ExportTest, ReadOnlyFileStaysAsItWas) {
    const std::string old = "old picture";
    WriteAll(Path("tmp.bmp"), old);
    ASSERT_EQ(chmod(Path("tmp.bmp").c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    const std::string bytes = EncodeBitmap(ChartFixture().chart.Render(), 24);
    const bool root = geteuid() == 0;
    const std::string message = InChild([&]() -> std::string {
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return "cannot change user";
        pidstorage::SaveFileAtomically("tmp.bmp", bytes, pidstorage::kWindowExport);
        return "no error";
    });
    EXPECT_EQ(message, "Cannot create file \"" + Path("tmp.bmp") + "\". Permission denied");
    EXPECT_EQ(ReadAll(Path("tmp.bmp")), old);
    EXPECT_EQ(Entries(), QStringList{"tmp.bmp"});
}

TEST_F(ExportTest, FilesThatCannotBeCreated) {
    ASSERT_TRUE(QDir().mkdir("picture.bmp"));
    const struct {
        const char* name;
        const char* system;
    } cases[] = {{"missing/tmp.bmp", "No such file or directory"}, {"picture.bmp", "Is a directory"}};
    ChartFixture f;
    for (const auto& c : cases) {
        try {
            f.chart.SaveToBitmapFile(c.name);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const pidstorage::EFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + Path(c.name) + "\". " + c.system);
        }
    }
    EXPECT_EQ(Entries(), QStringList{"picture.bmp"});
}

TEST_F(ExportTest, ShortWriteLeavesNoFile) {
    const std::string message = InChild([] {
        // Files may grow to 1000 bytes; beyond, write() fails instead of
        // raising the signal.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        pidstorage::SaveFileAtomically("tmp.bmp", std::string(5000, 'x'), pidstorage::kWindowExport);
        return std::string("no error");
    });
    EXPECT_EQ(message, "Stream write error in file \"" + Path("tmp.bmp") + "\". File too large");
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(ExportTest, TooLargeForABitmap) {
    ChartFixture f;
    // Far beyond any address space, so the image cannot be allocated.
    f.chart.resize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    try {
        f.chart.SaveToBitmapFile("tmp.bmp");
        ADD_FAILURE() << "no error";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Out of system resources");
    }
    EXPECT_TRUE(Entries().isEmpty());
}

}  // namespace pidui
