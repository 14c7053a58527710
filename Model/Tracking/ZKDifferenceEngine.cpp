#include "Model/Tracking/ZKDifferenceEngine.h"

#include "Platform/Foundation/Diagnostics.h"

#include <algorithm>
#include <limits>

namespace zk {

ZKDifferenceEngine::ZKDifferenceEngine(std::string keyPath, VFObject* ofObject)
    : keyPath_(std::move(keyPath)), object_(ofObject)
{
}

void ZKDifferenceEngine::setObject(VFObject* object)
{
    object_ = Weak<VFObject>(object);
}

int64_t ZKDifferenceEngine::nextObjectId() const
{
    Ref<VFObject> object = object_.lock();
    if (!object)
        return 1;
    const Value value = object->valueForKeyPath(keyPath_);
    return value.isNumber() ? value.integerValue() : 1;
}

void ZKDifferenceEngine::setNextObjectId(int64_t next)
{
    if (Ref<VFObject> object = object_.lock())
        object->setValue(Value(next), keyPath_);
}

void ZKDifferenceEngine::objectWillChange(VDObject& object)
{
    if (!isLoading_)
        VDDifferenceEngine::objectWillChange(object);
}

void ZKDifferenceEngine::objectDidChange(VDObject& object)
{
    if (!isLoading_)
        VDDifferenceEngine::objectDidChange(object);
}

void ZKDifferenceEngine::objectDidInsert(VDObject& object)
{
    int64_t id = object.objectId();
    const int64_t next = nextObjectId();
    if (id == 0) {
        // The counter is a 32-bit field of the project; past its end no
        // identifier can be handed out without repeating one.
        if (next < 1 || next >= std::numeric_limits<int32_t>::max()) {
            logError("no identifier left for a new object; it is not tracked");
            return;
        }
        id = next;
        object.setObjectId(id);
        setNextObjectId(next + 1);
    } else if (id >= next && id < std::numeric_limits<int32_t>::max()) {
        setNextObjectId(id + 1);
    }
    objects_[id] = Weak<VDObject>(&object);
    deletedIds_.erase(id);
    if (!isLoading_)
        VDDifferenceEngine::objectDidInsert(object);
}

void ZKDifferenceEngine::objectWillDelete(VDObject& object)
{
    const int64_t id = object.objectId();
    if (id == 0)
        return;
    deletedIds_.insert(id);
    if (!isLoading_)
        VDDifferenceEngine::objectWillDelete(object);
}

Ref<VDObject> ZKDifferenceEngine::objectWithId(int64_t objectId) const
{
    if (isDeletedId(objectId))
        return nullptr;
    auto it = objects_.find(objectId);
    return it == objects_.end() ? nullptr : it->second.lock();
}

Ref<VDObject> ZKDifferenceEngine::objectForId(int64_t objectId) const
{
    auto it = objects_.find(objectId);
    return it == objects_.end() ? nullptr : it->second.lock();
}

std::vector<Ref<VDObject>> ZKDifferenceEngine::allObjects() const
{
    std::vector<std::pair<int64_t, Ref<VDObject>>> found;
    for (const auto& [id, weak] : objects_) {
        if (isDeletedId(id))
            continue;
        if (Ref<VDObject> object = weak.lock())
            found.emplace_back(id, std::move(object));
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Ref<VDObject>> result;
    result.reserve(found.size());
    for (auto& [id, object] : found)
        result.push_back(std::move(object));
    return result;
}

void ZKDifferenceEngine::forgetAllObjects()
{
    objects_.clear();
    deletedIds_.clear();
}

} // namespace zk
