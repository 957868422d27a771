// A series that keeps nothing: for a run whose only result is whether it
// completes.
#pragma once

#include <pidcore/pidcore.h>

namespace pidbatch {

class DiscardingSink final : public pidcore::SeriesSink {
public:
    void Clear() override {}
    void Add(std::span<const pidcore::Point>) override {}
    bool Reserve(std::size_t) override { return true; }
};

}  // namespace pidbatch
