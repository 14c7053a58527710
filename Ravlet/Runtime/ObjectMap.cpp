#include "Ravlet/Runtime/ObjectMap.h"

#include "Ravlet/Runtime/Log.h"
#include "Ravlet/Runtime/Object.h"
#include "Ravlet/Runtime/Pointer.h"

#include <vector>

namespace zk::Ravlet {

void ObjectMap::registerDirect(Object& object)
{
    JSObjectRef key = object.jsObject();
    bool isNew = jsObjectToEntry_.find(key) == jsObjectToEntry_.end();
    RVL_LOG(Log::objectMapChannel(), 1,
            referenceText(this) + " updating jsObject " + referenceText(key) + " -> native exportedObject " +
                referenceText(&object));
    if (isNew)
        RVL_LOG(Log::objectMapChannel(), 1, referenceText(this) + "  was new");
    jsObjectToEntry_[key] = Entry{Weak<Object>(&object), &object};
}

Ref<Object> ObjectMap::directEntry(JSObjectRef object) const
{
    auto it = jsObjectToEntry_.find(object);
    if (it == jsObjectToEntry_.end())
        return nullptr;
    return it->second.wrapper.lock();
}

void ObjectMap::forget(JSObjectRef jsObject, const Object* object)
{
    auto it = jsObjectToEntry_.find(jsObject);
    if (it != jsObjectToEntry_.end() && it->second.raw == object)
        jsObjectToEntry_.erase(it);
}

void ObjectMap::invalidate()
{
    RVL_LOG(Log::objectMapChannel(), 1, referenceText(this) + " Invalidating...");
    auto old = std::move(jsObjectToEntry_);
    jsObjectToEntry_.clear();
    std::vector<Ref<Object>> alive;
    for (auto& [key, entry] : old)
        if (Ref<Object> o = entry.wrapper.lock())
            alive.push_back(std::move(o));
    for (const Ref<Object>& o : alive)
        o->invalidate();
}

} // namespace zk::Ravlet
