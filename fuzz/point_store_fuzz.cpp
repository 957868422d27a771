// Fuzzes the coded point store against a plain vector of the same points:
// appends of any X and Y (as spans of any length, across blocks and chunks),
// reserves, clears and a memory budget that runs out; every read of X and Y
// gives the same bits, MinMaxY of any range the same extremes, and the point
// nearest an X (while X ascends) the same X.
//
// Input: byte 0 sets the budget (none, or 1 to 7 chunks); then operations,
// each a byte and its arguments (see below).
#include <pidseries/memory_budget.h>
#include <pidseries/nearest_x.h>
#include <pidseries/point_store.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace {

using pidcore::Point;
using pidseries::PointStore;

constexpr std::size_t kChunk = PointStore::kChunkSize;
// Enough for a few chunks, few enough for thousands of inputs a second.
constexpr std::size_t kMostPoints = 5 * kChunk;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint64_t Word() {
        std::uint64_t w = 0;
        for (int k = 0; k < 8; ++k) w = w << 8 | Byte();
        return w;
    }
    std::size_t Below(std::size_t n) {  // 0 .. n-1, n > 0
        const std::uint32_t r = std::uint32_t{Byte()} << 16 | std::uint32_t{Byte()} << 8 | Byte();
        return r % n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// n points after the store's `count`, of a shape the input picks: X the index
// (as a run gives it) or not, Y constant, a ramp, a walk or any bits.
std::span<const Point> Points(Bytes& in, std::size_t count, std::size_t n) {
    const std::uint8_t shape = in.Byte();
    const double start = std::bit_cast<double>(in.Word());
    const double step = double(std::int8_t(in.Byte())) / 4;
    // Kept from input to input: faulting in fresh pages took most of the time.
    static std::vector<Point> points(kMostPoints);
    for (std::size_t k = 0; k < n; ++k) {
        double y;
        switch (shape % 4) {
            case 0:
                y = start;
                break;
            case 1:
                y = start + step * double(k);
                break;
            case 2:
                y = double(std::int64_t(k * 2654435761u % 1001) - 500) / 8;
                break;
            default:
                y = std::bit_cast<double>(in.Word());
                break;
        }
        double x = double(count + k);
        if (shape & 4) x += 0.5;  // X off the index: the chunk keeps it
        if ((shape & 8) && k == n / 2) x = std::bit_cast<double>(in.Word());
        points[k] = {x, y};
    }
    return std::span(points).first(n);
}

void CheckPoints(const PointStore& store, const std::vector<Point>& expected, Bytes& in, std::size_t reads) {
    Check(store.Count() == expected.size());
    if (expected.empty()) return;
    for (std::size_t r = 0; r < reads; ++r) {
        const std::size_t i = in.Below(expected.size());
        Check(Bits(store.X(i)) == Bits(expected[i].X));
        Check(Bits(store.Y(i)) == Bits(expected[i].Y));
    }
}

void CheckMinMax(const PointStore& store, const std::vector<Point>& expected, std::size_t first, std::size_t last) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = first; i < last; ++i) {
        low = std::min(low, expected[i].Y);
        high = std::max(high, expected[i].Y);
    }
    const auto [storeLow, storeHigh] = store.MinMaxY(first, last);
    if (low > high) {
        Check(std::isnan(storeLow) && std::isnan(storeHigh));
    } else {
        Check(Bits(storeLow) == Bits(low));
        Check(Bits(storeHigh) == Bits(high));
    }
}

// The distance from v to x exactly: rounded to a long double, and what the
// rounding left out (the difference of two doubles is always the sum of two
// long doubles, Knuth's two-sum). Two far-apart distances can round to the
// same long double.
struct Distance {
    long double rounded;
    long double rest;

    bool operator<(const Distance& other) const {
        return rounded < other.rounded || (rounded == other.rounded && rest < other.rest);
    }
    bool operator==(const Distance& other) const = default;
};

Distance DistanceOf(double v, double x) {
    const long double a = v, b = -static_cast<long double>(x);
    const long double sum = a + b, bPart = sum - a;
    const long double rest = (a - (sum - bPart)) + (b - bPart);
    return sum < 0 ? Distance{-sum, -rest} : Distance{sum, rest};
}

// While every X is finite and ascending: the nearest point's X is the
// nearest X, the larger of two equally near.
void CheckNearest(const PointStore& store, const std::vector<Point>& expected, double x) {
    const std::optional<std::size_t> found = pidseries::IndexOfNearestX(store, x);
    if (expected.empty()) {
        Check(!found);
        return;
    }
    Check(found && *found < expected.size());
    double best = expected[0].X;
    for (const Point& p : expected) {
        const Distance distance = DistanceOf(p.X, x), bestDistance = DistanceOf(best, x);
        if (distance < bestDistance || (distance == bestDistance && p.X > best)) best = p.X;
    }
    Check(expected[*found].X == best);
}

bool Ascending(const std::vector<Point>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].X)) return false;
        if (i > 0 && points[i].X < points[i - 1].X) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Bytes in(data + 1, size - 1);
    const std::size_t chunks = data[0] % 8;
    std::optional<pidseries::MemoryBudget> budget;
    if (chunks != 0) budget.emplace(chunks * PointStore::ChunkBytes());
    PointStore store(budget ? &*budget : nullptr);
    static std::vector<Point> expected;
    expected.clear();
    expected.reserve(kMostPoints);

    while (!in.AtEnd()) {
        const std::uint8_t op = in.Byte();
        switch (op % 6) {
            case 0:    // a few points
            case 1: {  // a long stretch, across blocks and chunks
                // Long stretches of every order of size up to two chunks.
                const std::size_t n = op % 6 == 0 ? in.Byte() : (std::size_t{1} << in.Byte() % 18) + in.Byte();
                if (expected.size() + n > kMostPoints) break;
                const std::span<const Point> points = Points(in, expected.size(), n);
                try {
                    store.Append(points);
                    expected.insert(expected.end(), points.begin(), points.end());
                } catch (const std::bad_alloc&) {
                    // The points that fitted stay, in order.
                    Check(budget.has_value());
                    Check(store.Count() >= expected.size() && store.Count() <= expected.size() + n);
                    expected.insert(expected.end(), points.begin(), points.begin() + (store.Count() - expected.size()));
                }
                break;
            }
            case 2: {
                const std::size_t n = in.Below(2 * kChunk);
                try {
                    store.Reserve(n);
                } catch (const std::bad_alloc&) {
                    Check(budget.has_value());
                }
                break;
            }
            case 3:
                store.Clear();
                expected.clear();
                break;
            case 4:
                if (!expected.empty()) {
                    const std::size_t a = in.Below(expected.size()), b = in.Below(expected.size());
                    CheckMinMax(store, expected, std::min(a, b), std::max(a, b) + 1);
                }
                break;
            default:
                if (expected.size() <= 20000 && Ascending(expected))
                    CheckNearest(store, expected, double(std::int32_t(in.Word() % 400000) - 1000) / 3);
                CheckPoints(store, expected, in, 16);
                break;
        }
        if (budget) Check(budget->Used() == store.Bytes() && budget->Used() <= budget->Limit());
    }
    // Every point near the ends of the chunks (a point a read costs more
    // than a fuzzer's input may).
    Check(store.Count() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i % kChunk >= 256 && i % kChunk < kChunk - 256 && i + 256 < expected.size()) continue;
        Check(Bits(store.X(i)) == Bits(expected[i].X));
        Check(Bits(store.Y(i)) == Bits(expected[i].Y));
    }
    if (!expected.empty()) CheckMinMax(store, expected, 0, expected.size());
    return 0;
}
