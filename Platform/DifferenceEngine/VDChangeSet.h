#pragma once
// An ordered set of differences that belong together: the changes recorded
// by a difference engine since its changes were last accepted.

#include "Platform/DifferenceEngine/VDDifference.h"

#include <vector>

namespace zk {

class VDChangeSet : public Object {
public:
    VDChangeSet() = default;
    explicit VDChangeSet(std::vector<Ref<VDDifference>> differences) : differences_(std::move(differences)) {}

    const std::vector<Ref<VDDifference>>& differences() const { return differences_; }
    bool isEmpty() const { return differences_.empty(); }
    // Whether any difference names that object.
    bool containsDifferencesForId(int64_t objectId) const;

private:
    std::vector<Ref<VDDifference>> differences_;
};

} // namespace zk
