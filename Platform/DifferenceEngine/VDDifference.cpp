#include "Platform/DifferenceEngine/VDDifference.h"

namespace zk {

VDAttributeDifference::VDAttributeDifference(int64_t objectId, std::string attributeKey, Value oldValue, Value newValue)
    : VDDifference(objectId), attributeKey_(std::move(attributeKey)), oldValue_(std::move(oldValue)),
      newValue_(std::move(newValue))
{
}

VDInsertDifference::VDInsertDifference(int64_t objectId, bool isDeletion, bool isResurrection,
                                       ValueDictionary attributes)
    : VDDifference(objectId), isDeletion_(isDeletion), isResurrection_(isResurrection),
      attributes_(std::move(attributes))
{
}

Value VDInsertDifference::insertionValueForAttributeKey(std::string_view key) const
{
    auto it = attributes_.find(key);
    return it == attributes_.end() ? Value() : it->second;
}

VDMoveDifference::VDMoveDifference(int64_t objectId, int64_t oldParentId, int64_t newParentId)
    : VDDifference(objectId), oldParentId_(oldParentId), newParentId_(newParentId)
{
}

} // namespace zk
