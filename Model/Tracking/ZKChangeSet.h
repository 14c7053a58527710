#pragma once
// A change set that knows the engine it belongs to and its priority among
// sets of the same instant: when change logs are merged, metadata (0) goes
// before resources (1), and resources before tasks (2).

#include "Platform/DifferenceEngine/VDChangeSet.h"
#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

#include <cstdint>

namespace zk {

// Errors of merging change logs: 1 a log of a newer version, 2 incoming
// changes dated at or after the current time.
inline constexpr const char* ZKChangeloggingErrorDomain = "Changelogging";

class ZKChangeSet : public VDChangeSet {
public:
    ZKChangeSet() = default;
    ZKChangeSet(VDDifferenceEngine* engine, int32_t andPriority);

    // The engine; none for sets made without one, or once it is gone.
    Ref<VDDifferenceEngine> engine() const { return engine_.lock(); }
    int32_t sortPriority() const { return sortPriority_; }

    // By timestamp (a set without one first), then by ascending priority.
    int compareByTimestampAndPriority(const ZKChangeSet& other) const;
    static bool lessByTimestampAndPriority(const Ref<ZKChangeSet>& a, const Ref<ZKChangeSet>& b)
    {
        return a->compareByTimestampAndPriority(*b) < 0;
    }

private:
    Weak<VDDifferenceEngine> engine_;
    int32_t sortPriority_ = 0;
};

} // namespace zk
