#include "Platform/DifferenceEngine/VDChangeSet.h"

#include <algorithm>

namespace zk {

bool VDChangeSet::containsDifferencesForId(int64_t objectId) const
{
    return std::any_of(differences_.begin(), differences_.end(),
                       [objectId](const Ref<VDDifference>& d) { return d->objectId() == objectId; });
}

} // namespace zk
