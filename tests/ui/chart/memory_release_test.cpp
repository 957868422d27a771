// The memory of a chart's series goes back to the system when they are
// cleared.
#include "chart_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace pidui {

using pidplot::TLineSeries;
using pidseries::PointStore;

namespace {

std::size_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::string(key).size() + 1)) * 1024;
    return 0;
}

// A long run's points go back to the system as soon as the series is
// emptied, so the next short run leaves the process at its usual size.
TEST(MemoryAllowance, ClearingGivesThePointsBackToTheSystem) {
    // Y that does not compress: about 40 MiB, at 8 bytes a point.
    const std::size_t points = 80 * PointStore::kChunkSize;
    TChart chart(nullptr, std::size_t{1} << 30);
    TLineSeries* series = chart.AddSeries(kRed);
    auto walk = RandomWalk(PointStore::kChunkSize, 3);
    std::uint64_t state = 7;
    for (auto& p : walk) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        p.Y = std::bit_cast<double>(state);
    }
    for (int round = 0; round < 2; ++round) {
        const std::size_t before = StatusBytes("VmRSS");
        for (std::size_t added = 0; added < points; added += walk.size()) {
            std::vector<pidcore::Point> shifted(walk);
            for (auto& p : shifted) p.X += double(added);
            series->Add(shifted);
        }
        EXPECT_GT(StatusBytes("VmRSS"), before + (std::size_t{30} << 20));
        series->Clear();
        EXPECT_LT(StatusBytes("VmRSS"), before + (std::size_t{4} << 20)) << "round " << round;
    }
}

}  // namespace
}  // namespace pidui
