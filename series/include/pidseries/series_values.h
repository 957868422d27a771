// What a run left in one series, read by step: X is the step, so only Y counts.
#pragma once

#include <cstddef>

namespace pidseries {

class SeriesValues {
public:
    virtual ~SeriesValues() = default;
    virtual std::size_t Count() const = 0;
    virtual double Y(std::size_t step) const = 0;
};

}  // namespace pidseries
