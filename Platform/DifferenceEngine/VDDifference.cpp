#include "Platform/DifferenceEngine/VDDifference.h"

#include "Platform/DifferenceEngine/VDDifferenceEngine.h"

namespace zk {

namespace {

std::optional<int64_t> indexOfChild(const VDObject& parent, const VDObject& child)
{
    const std::vector<Ref<VDObject>> children = parent.childrenSnapshot();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &child)
            return int64_t(i);
    return std::nullopt;
}

// Puts the object under the parent at the position; at the end when the
// position is unknown or past the children.
void placeObject(VDDifferenceEngine& engine, int64_t objectId, int64_t parentId, int64_t position)
{
    Ref<VDObject> object = engine.objectForId(objectId);
    Ref<VDObject> parent = parentId == 0 ? nullptr : engine.objectForId(parentId);
    if (!object || !parent)
        return;
    const int64_t count = int64_t(parent->childrenSnapshot().size());
    Ref<VDObject> currentParent = object->parentSnapshot();
    int64_t index = position < 0 || position > count ? count : position;
    if (currentParent.get() == parent.get() && index == count && count > 0)
        index = count - 1;
    parent->insertDifference(object, index);
}

} // namespace

VDAttributeDifference::VDAttributeDifference(int64_t objectId, std::string attributeKey, Value oldValue, Value newValue)
    : VDDifference(objectId), attributeKey_(std::move(attributeKey)), oldValue_(std::move(oldValue)),
      newValue_(std::move(newValue))
{
}

void VDAttributeDifference::applyWithEngine(VDDifferenceEngine& engine) const
{
    if (Ref<VDObject> object = engine.objectForId(objectId()))
        object->applyDifferenceAttribute(newValue_, attributeKey_);
}

void VDAttributeDifference::rollbackWithEngine(VDDifferenceEngine& engine) const
{
    if (Ref<VDObject> object = engine.objectForId(objectId()))
        object->applyDifferenceAttribute(oldValue_, attributeKey_);
}

void VDAttributeDifference::applyValueTranslationsFromObjectId(int64_t from, int64_t toNewId,
                                                               const VDValueTranslations& withTranslations)
{
    auto it = withTranslations.find(attributeKey_);
    if (it == withTranslations.end() || !it->second)
        return;
    oldValue_ = it->second(oldValue_, from, toNewId);
    newValue_ = it->second(newValue_, from, toNewId);
}

VDInsertDifference::VDInsertDifference(int64_t objectId, bool isDeletion, bool isResurrection,
                                       ValueDictionary attributes)
    : VDDifference(objectId), isDeletion_(isDeletion), isResurrection_(isResurrection),
      attributes_(std::move(attributes))
{
}

VDInsertDifference::VDInsertDifference(int64_t objectId, ValueDictionary attributes, std::string forClassName,
                                       bool isDeletion, bool resurrection, int64_t position, int64_t inParent)
    : VDDifference(objectId), isDeletion_(isDeletion), isResurrection_(resurrection),
      attributes_(std::move(attributes)), className_(std::move(forClassName)), position_(position),
      parentId_(inParent)
{
}

Value VDInsertDifference::insertionValueForAttributeKey(std::string_view key) const
{
    auto it = attributes_.find(key);
    return it == attributes_.end() ? Value() : it->second;
}

std::vector<Ref<VDAttributeDifference>> VDInsertDifference::attributeDifferences() const
{
    std::vector<Ref<VDAttributeDifference>> result;
    result.reserve(attributes_.size());
    for (const auto& [key, value] : attributes_)
        result.push_back(make<VDAttributeDifference>(objectId(), key, Value(), value));
    return result;
}

void VDInsertDifference::add(VDDifferenceEngine& engine) const
{
    placeObject(engine, objectId(), parentId_, position_);
}

void VDInsertDifference::remove(VDDifferenceEngine& engine) const
{
    Ref<VDObject> object = engine.objectForId(objectId());
    if (!object)
        return;
    Ref<VDObject> parent = object->parentSnapshot();
    if (!parent)
        return;
    if (std::optional<int64_t> index = indexOfChild(*parent, *object))
        parent->removeDifferenceAtIndex(*index);
}

void VDInsertDifference::applyWithEngine(VDDifferenceEngine& engine) const
{
    if (isDeletion_)
        remove(engine);
    else
        add(engine);
}

void VDInsertDifference::rollbackWithEngine(VDDifferenceEngine& engine) const
{
    if (isDeletion_)
        add(engine);
    else
        remove(engine);
}

VDMoveDifference::VDMoveDifference(int64_t objectId, int64_t oldParentId, int64_t newParentId)
    : VDDifference(objectId), oldParentId_(oldParentId), newParentId_(newParentId)
{
}

VDMoveDifference::VDMoveDifference(int64_t objectId, int64_t oldPosition, int64_t inParent, int64_t newPosition,
                                   int64_t inParent2)
    : VDDifference(objectId), oldParentId_(inParent), newParentId_(inParent2), oldPosition_(oldPosition),
      newPosition_(newPosition)
{
}

// A move to or from no parent goes with an insertion or a deletion of the
// object, which puts it in place or takes it away.
void VDMoveDifference::applyWithEngine(VDDifferenceEngine& engine) const
{
    if (newParentId_ != 0)
        placeObject(engine, objectId(), newParentId_, newPosition_);
}

void VDMoveDifference::rollbackWithEngine(VDDifferenceEngine& engine) const
{
    if (oldParentId_ != 0)
        placeObject(engine, objectId(), oldParentId_, oldPosition_);
}

} // namespace zk
