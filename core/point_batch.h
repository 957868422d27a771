// Points on their way to one series, handed over in batches so that a step
// costs no virtual call and no allocation.
#pragma once

#include <pidcore/pidcore.h>

#include <array>
#include <cstddef>

namespace pidcore {

class TPointBatch {
public:
    explicit TPointBatch(TSeriesSink& sink) : sink_(sink) {}
    TPointBatch(const TPointBatch&) = delete;
    TPointBatch& operator=(const TPointBatch&) = delete;

    // The slot of the next point; it belongs to the series only once committed.
    TPoint& Next() { return points_[count_]; }
    void Commit() {
        if (++count_ == points_.size()) Flush();
    }

    // Hands the committed points over. Must run before an error leaves the run,
    // so that the points made before it stay.
    void Flush() {
        if (count_ == 0) return;
        const std::size_t n = count_;
        count_ = 0;
        sink_.Add(std::span<const TPoint>(points_.data(), n));
    }

    TSeriesSink& Sink() { return sink_; }

private:
    TSeriesSink& sink_;
    std::size_t count_ = 0;
    std::array<TPoint, 2048> points_;
};

}  // namespace pidcore
