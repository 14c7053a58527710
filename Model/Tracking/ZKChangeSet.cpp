#include "Model/Tracking/ZKChangeSet.h"

namespace zk {

ZKChangeSet::ZKChangeSet(VDDifferenceEngine* engine, int32_t andPriority) : engine_(engine), sortPriority_(andPriority)
{
}

int ZKChangeSet::compareByTimestampAndPriority(const ZKChangeSet& other) const
{
    if (timestamp() != other.timestamp())
        return timestamp() < other.timestamp() ? -1 : 1;
    if (sortPriority_ != other.sortPriority_)
        return sortPriority_ < other.sortPriority_ ? -1 : 1;
    return 0;
}

} // namespace zk
