#include "Platform/DifferenceEngine/VDObject.h"

namespace zk {

int64_t VDObject::indexOfChildSnapshot(const VDObject& child) const
{
    const std::vector<Ref<VDObject>> children = childrenSnapshot();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &child)
            return int64_t(i);
    return -1;
}

int64_t VDObject::indexOfIdentifiedChildSnapshot(const VDObject& child) const
{
    if (child.objectId() == 0)
        return -1;
    int64_t index = 0;
    for (const Ref<VDObject>& c : childrenSnapshot()) {
        if (c.get() == &child)
            return index;
        if (c && c->objectId() != 0)
            ++index;
    }
    return -1;
}

} // namespace zk
